// The panels' lines, trailing blanks included; the maker is a fictitious one.
#include "ui/dialog_texts.h"

#include <QStringList>
#include <initializer_list>

namespace ui {
namespace {

// Joins the lines with a newline between each and none after the last, so the blanks at the end of
// a line are kept; each line is read as UTF-8, which the Cyrillic literals need.
QString Lines(std::initializer_list<const char*> lines) {
  QStringList text;
  for (const char* line : lines) text << QString::fromUtf8(line);
  return text.join(QLatin1Char('\n'));
}

}  // namespace

// Fourteen lines, the first of them empty, so the panel's text starts one line down.
QString HelpText() {
  return Lines({
      "",
      "Эта программа предназначена для ",
      "распечатки файлов в кодировке ",
      "ДОС на принтерах под управлением ",
      "Windows 95 для использования в ",
      "составе АРМ \"Тервин\" - \"ЛУДАР\".",
      "",
      "Параметры запуска:",
      "kestor   имя_файла  шрифт  ориентация",
      "шрифт = число  или  .  или  menu",
      "ориентация = L или P или ничего",
      "",
      "2026 г.",
      "НПО \"Вымышленные системы\"",
  });
}

// Nine lines, again opening with an empty one; it is built afresh on each call.
QString InformationText() {
  return Lines({
      "",
      "\"Тервин\" - основная программа ",
      "комплекса автоматизации ",
      "бухгалтерского учета \"ЛУДАР\" ",
      "НПО \"Вымышленные системы\".",
      "",
      "тел. (000) 000-00-00, 000-00-01",
      "г. Примерск, ул. Условная, д. 0",
      "ludar@example.org",
  });
}

}  // namespace ui
