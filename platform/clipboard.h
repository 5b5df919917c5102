// The clipboard object: emptying it and placing one plain-text item of Windows-1251 bytes.
#pragma once

#include <string_view>

class TClipboard {
 public:
  virtual ~TClipboard() = default;
  // Leaves the clipboard empty.
  virtual void Clear() = 0;
  // Replaces whatever the clipboard holds by one item: the text up to its first zero byte.
  virtual void SetTextBuf(std::string_view win1251) = 0;
};
