// The one clipboard object of the run.
#include "platform/clipboard.h"

#include "platform/run_instance.h"

TClipboard& Clipboard() { return RunInstance<TClipboard>::Get(); }
void UseClipboard(TClipboard& clipboard) { RunInstance<TClipboard>::Use(clipboard); }
