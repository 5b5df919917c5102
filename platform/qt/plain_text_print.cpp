// PrintPlainText: a QTextDocument laid out on the printer's PDF device, drawn one page at a time.
#include "platform/qt/plain_text_print.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

#include "platform/qt/qt_printer.h"

namespace platform {

void PrintPlainText(QtCupsPrinter& printer, const QString& text, const QFont& font,
                    const std::string& caption) {
  printer.BeginQtDoc();
  const JobGuard guard(printer);
  printer.SetTitle(caption);

  QPainter& painter = *printer.QtCanvas();
  const int width = printer.PageWidth();
  const int height = printer.PageHeight();

  // The document is laid out in the printer's own units, so the font keeps its size in points.
  QTextDocument document;
  document.documentLayout()->setPaintDevice(painter.device());
  document.setDefaultFont(font);
  document.setDocumentMargin(0);
  // On paper a line longer than the page goes on in the next line, as the control printed it.
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document.setDefaultTextOption(option);
  document.setPlainText(text);
  document.setPageSize(QSizeF(width, height));

  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, Qt::black);
  const int pages = document.pageCount();
  for (int page = 0; page < pages; ++page) {
    if (page > 0) printer.NewPage();
    painter.save();
    painter.translate(0, -static_cast<qreal>(page) * height);
    context.clip = QRectF(0, static_cast<qreal>(page) * height, width, height);
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
  }
  printer.EndDoc();
}

}  // namespace platform
