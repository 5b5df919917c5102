// The print-setup dialog over Qt's print dialog, reduced to printer choice and page settings.
#include "platform/qt/print_setup.h"

#include <QDialogButtonBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <cmath>

#include "platform/exceptions.h"
#include "platform/qt/qt_printer.h"

namespace platform {
namespace {

std::string StartingDestination(const QtCupsPrinter& printer) {
  if (!printer.Destination().empty()) return printer.Destination();
  DefaultDestinationAnswer answer = FindDefaultDestination();
  if (answer.name) return *answer.name;
  // No default, yet printers: the dialog still lets the user pick one of them.
  const QStringList names = QPrinterInfo::availablePrinterNames();
  if (names.isEmpty()) {
    throw EPrinter("There is no default printer currently selected", std::move(answer.whyNone));
  }
  return names.constFirst().toStdString();
}

// The paper of the layout chosen in the dialog, with the destination's resolution, and its
// hardware margins where the paper is the destination's default one.
DestinationPaper PaperOf(const std::string& destination, QPageLayout layout) {
  DestinationPaper paper = QueryPaper(destination).value_or(DestinationPaper{});
  const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);  // portrait
  if (size.isEmpty()) return paper;
  const bool sameAsDefault = std::abs(size.width() - paper.widthMm) < 1.0 &&
                             std::abs(size.height() - paper.lengthMm) < 1.0;
  paper.widthMm = size.width();
  paper.lengthMm = size.height();
  if (!sameAsDefault) {
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF margins = layout.minimumMargins();
    paper.leftMm = margins.left();
    paper.topMm = margins.top();
    paper.rightMm = margins.right();
    paper.bottomMm = margins.bottom();
  }
  return paper;
}

}  // namespace

void RunPrintSetupDialog(QtCupsPrinter& printer, QWidget* parent) {
  const std::string current = StartingDestination(printer);

  // The dialog works on a QPrinter of its own, so a Cancel leaves the printer exactly as it was
  // while the user browsed other destinations.
  QPrinter setup(QPrinter::HighResolution);
  setup.setPrinterName(QString::fromStdString(current));
  if (const auto& paper = printer.ChosenPaper()) {
    setup.setPageSize(QPageSize(QSizeF(paper->widthMm, paper->lengthMm), QPageSize::Millimeter));
  }
  setup.setPageOrientation(printer.Orientation() == TPrinterOrientation::poLandscape
                               ? QPageLayout::Landscape
                               : QPageLayout::Portrait);

  QPrintDialog dialog(&setup, parent);
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  // WORKAROUND: Qt's print dialog always confirms with "Print", but nothing is printed here.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QObject::tr("OK"));
  }
  if (dialog.exec() != QDialog::Accepted) return;

  const std::string chosen = setup.printerName().toStdString();
  if (chosen.empty()) return;
  const QPageLayout layout = setup.pageLayout();
  printer.SetDestination(chosen, PaperOf(chosen, layout));
  printer.SetOrientation(layout.orientation() == QPageLayout::Landscape
                             ? TPrinterOrientation::poLandscape
                             : TPrinterOrientation::poPortrait);
}

}  // namespace platform
