// "Просмотр" and "В буфер" on the 200-page ledger (10,800 lines): from the click to the text
// shown in the preview, and the copy to the clipboard, with the steps that make them up.
//
//   preview_clipboard_bench [benchmark flags]
// Runs on the X server named by DISPLAY when there is one (xcb), else on Qt's offscreen
// platform. The ledger is samples/ledger.txt (100 lines) repeated 108 times, written to
// $KESTOR_BENCH_LEDGER (default /tmp/kestor_bench_ledger.txt).
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "output/copy_to_clipboard.h"
#include "output/open_preview.h"
#include "platform/qt/display.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_text.h"
#include "startup/run_state.h"
#include "ui/form2.h"

namespace {

std::string LedgerFile() {
  const char* env = std::getenv("KESTOR_BENCH_LEDGER");
  const std::string name = env != nullptr && *env != '\0' ? env : "/tmp/kestor_bench_ledger.txt";
  std::ifstream sample(KESTOR_SOURCE_DIR "/samples/ledger.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << sample.rdbuf();
  std::string page = bytes.str();
  if (!page.empty() && page.back() == '\x1A') page.pop_back();
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < 108; ++i) out << page;
  out << '\x1A';
  return name;
}

const std::string& Ledger() {
  static const std::string name = LedgerFile();
  return name;
}

// Notes the first paint of a widget after Arm().
class PaintWatch final : public QObject {
 public:
  void Arm() { painted_ = false; }
  bool Painted() const { return painted_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_ = true;  // the paint runs right after
    return false;
  }

 private:
  bool painted_ = false;
};

struct Windows {
  platform::QtCupsPrinter printer;
  RunState run{printer};
  platform::QtClipboard clipboard;
  TForm2 form2{printer};
  QPushButton button8{QStringLiteral("Просмотр")};  // runs what Button8Click runs
  PaintWatch watch;

  Windows() {
    run.Settings = TSettingsRec::Defaults();
    run.Settings.SetLeftIndent(3);
    form2.RichEdit1->viewport()->installEventFilter(&watch);
    QObject::connect(&button8, &QPushButton::clicked,
                     [this] { OpenPreview(run.Request(Ledger()), run.Settings.Font(), form2); });
  }
};

Windows& TheWindows() {
  static Windows windows;
  return windows;
}

void ClickAndWaitForText(Windows& w) {
  w.watch.Arm();
  w.button8.click();
  while (!w.watch.Painted()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents();  // the paint itself and the flush to the screen
}

// The window hidden before each click: it is shown, filled and painted.
void BM_PreviewClickToShownFirstTime(benchmark::State& state) {
  Windows& w = TheWindows();
  for (auto _ : state) {
    state.PauseTiming();
    w.form2.hide();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    ClickAndWaitForText(w);
  }
}
BENCHMARK(BM_PreviewClickToShownFirstTime)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window already open: text and font replaced in place.
void BM_PreviewClickToShownRefill(benchmark::State& state) {
  Windows& w = TheWindows();
  ClickAndWaitForText(w);
  for (auto _ : state) ClickAndWaitForText(w);
}
BENCHMARK(BM_PreviewClickToShownRefill)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its parts: the read loop building the indented text...
void BM_PreviewTextOnly(benchmark::State& state) {
  struct Sink final : TPreviewWindow {
    void LoadPreview(const TextFont&, const std::string& text) override {
      benchmark::DoNotOptimize(text.data());
    }
  } sink;
  TSettingsRec settings = TSettingsRec::Defaults();
  settings.SetLeftIndent(3);
  for (auto _ : state) {
    OpenPreview({.fileName = Ledger(), .leftIndent = 3}, settings.Font(), sink);
  }
}
BENCHMARK(BM_PreviewTextOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// ...decoding it for Qt...
void BM_PreviewDecode(benchmark::State& state) {
  std::string text;
  struct Keep final : TPreviewWindow {
    std::string* into;
    explicit Keep(std::string* t) : into(t) {}
    void LoadPreview(const TextFont&, const std::string& t) override { *into = t; }
  } keep(&text);
  OpenPreview({.fileName = Ledger(), .leftIndent = 3}, TSettingsRec::Defaults().Font(), keep);
  for (auto _ : state) benchmark::DoNotOptimize(platform::Win1251ToQStringLf(text).size());
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PreviewDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// ...and the text control taking it.
void BM_PreviewSetPlainText(benchmark::State& state) {
  Windows& w = TheWindows();
  ClickAndWaitForText(w);
  const QString text = w.form2.RichEdit1->toPlainText();
  for (auto _ : state) w.form2.RichEdit1->setPlainText(text);
}
BENCHMARK(BM_PreviewSetPlainText)->Unit(benchmark::kMillisecond)->UseRealTime();

// "В буфер": read, convert, build, and place both forms on the clipboard.
void BM_CopyToClipboard(benchmark::State& state) {
  Windows& w = TheWindows();
  for (auto _ : state) CopyToClipboard({.fileName = Ledger()}, w.clipboard);
}
BENCHMARK(BM_CopyToClipboard)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  platform::ChooseQtPlatform();
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
