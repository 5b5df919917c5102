// The clipboard on Linux: one QMimeData with the text for Linux programs and the exact bytes.
#pragma once

#include <QMimeData>
#include <memory>
#include <string_view>

#include "platform/clipboard.h"

namespace platform {

// The format under which the item's exact bytes, CR LF and all, are offered.
inline constexpr const char* kWin1251TextMime = "text/plain;charset=windows-1251";

// The two forms of one clipboard text: `text` up to its first zero byte, decoded from
// Windows-1251 with CR LF turned into LF, and the same bytes unchanged under kWin1251TextMime.
std::unique_ptr<QMimeData> MakeClipboardItem(std::string_view win1251);

class QtClipboard final : public TClipboard {
 public:
  void Clear() override;
  void SetTextBuf(std::string_view win1251) override;
};

}  // namespace platform
