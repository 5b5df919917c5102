// QtClipboard: QClipboard's one item carrying a decoded and a byte-exact form of the same text.
#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/qt/qt_text.h"

namespace platform {

std::unique_ptr<QMimeData> MakeClipboardItem(std::string_view win1251) {
  const std::string_view text = win1251.substr(0, win1251.find('\0'));
  // Linux programs paste a CR before LF as a stray character, so their form ends lines with LF.
  auto item = std::make_unique<QMimeData>();
  item->setText(Win1251ToQStringLf(text));
  item->setData(QString::fromLatin1(kWin1251TextMime),
                QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return item;
}

void QtClipboard::Clear() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

void QtClipboard::SetTextBuf(std::string_view win1251) {
  // The clipboard owns the item from here on.
  QGuiApplication::clipboard()->setMimeData(MakeClipboardItem(win1251).release(),
                                            QClipboard::Clipboard);
}

}  // namespace platform
