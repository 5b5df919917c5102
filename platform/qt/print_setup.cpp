// The print-setup dialog over Qt's print dialog, reduced to what kestor's jobs do: the printer or
// a PDF file, paper, orientation, copies and two-sided printing.
#include "platform/qt/print_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>
#include <optional>

#include "platform/exceptions.h"
#include "platform/qt/desktop.h"
#include "platform/qt/qt_printer.h"

namespace platform {
namespace {

// The destination the dialog starts on; nothing when there is no printer at all, where the
// dialog still offers printing to a PDF file.
std::optional<std::string> StartingDestination(const QtCupsPrinter& printer) {
  if (!printer.Destination().empty()) return printer.Destination();
  if (DefaultDestinationAnswer answer = FindDefaultDestination(); answer.name) return answer.name;
  const QStringList names = QPrinterInfo::availablePrinterNames();
  if (names.isEmpty()) return std::nullopt;
  return names.constFirst().toStdString();
}

// The paper of the layout chosen in the dialog, with the destination's resolution, and its
// hardware margins where the paper is the destination's default one.
DestinationPaper PaperOf(const std::string& destination, QPageLayout layout) {
  DestinationPaper paper = destination.empty()
                               ? DestinationPaper{}
                               : QueryPaper(destination).value_or(DestinationPaper{});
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

void Hide(QWidget* widget) {
  if (widget != nullptr) widget->hide();
}

template <typename T>
T* Named(const QObject* parent, const char* name) {
  return parent->findChild<T*>(QLatin1String(name));
}

// WORKAROUND: Qt's print dialog has no options for most of what it offers; its controls are
// found by their object names in Qt's own forms. kestor lays out every page itself and sends
// each job whole, so a page range, page set, reverse order, collation and colour mode would be
// offered and then ignored: they are hidden.
void HideUnhonouredOptions(QPrintDialog& dialog) {
  Hide(Named<QGroupBox>(&dialog, "gbPrintRange"));
  Hide(Named<QCheckBox>(&dialog, "collate"));
  Hide(Named<QCheckBox>(&dialog, "reverse"));
  Hide(Named<QGroupBox>(&dialog, "colorMode"));
}

// WORKAROUND: the same for the printer's properties, a dialog Qt makes anew for each printer:
// margins and pages per sheet (kestor uses the printer's own margins and prints a page a sheet),
// and the spooler's job options and driver options, which kestor's jobs do not carry.
void HideUnhonouredProperties(QWidget& properties) {
  if (auto* top = Named<QDoubleSpinBox>(&properties, "topMargin")) Hide(top->parentWidget());
  Hide(Named<QGroupBox>(&properties, "pagesPerSheetButtonGroup"));
  if (auto* tabs = Named<QTabWidget>(&properties, "tabs")) {
    for (int i = 0; i < tabs->count(); ++i) {
      const QString page = tabs->widget(i)->objectName();
      if (page == QLatin1String("QCupsJobWidget") || page == QLatin1String("cupsPropertiesPage")) {
        tabs->setTabVisible(i, false);
      }
    }
  }
}

// Whether `object` belongs to `owner`, across windows (a dialog of a dialog).
bool IsOwnedBy(const QObject* object, const QObject* owner) {
  for (; object != nullptr; object = object->parent()) {
    if (object == owner) return true;
  }
  return false;
}

// Reduces the print dialog and each printer-properties dialog as they come up while the print
// dialog runs: Qt sets its controls' visibility again each time it shows the dialog.
class DialogReducer final : public QObject {
 public:
  explicit DialogReducer(QPrintDialog& dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
  ~DialogReducer() override { qApp->removeEventFilter(this); }
  DialogReducer(const DialogReducer&) = delete;
  DialogReducer& operator=(const DialogReducer&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (watched == &dialog_) {
      HideUnhonouredOptions(dialog_);
    } else if (watched->inherits("QPrintPropertiesDialog") && IsOwnedBy(watched, &dialog_)) {
      HideUnhonouredProperties(*static_cast<QWidget*>(watched));
    }
    return false;
  }

 private:
  QPrintDialog& dialog_;
};

bool IsFileEntry(const QComboBox& printers) {
  return printers.currentIndex() >= 0 &&
         !QPrinterInfo::availablePrinterNames().contains(printers.currentText());
}

// Copies and two-sided printing are the spooler's: a PDF file holds the document once, one-sided.
void FollowFileEntry(QPrintDialog& dialog) {
  auto* printers = Named<QComboBox>(&dialog, "printers");
  if (printers == nullptr) return;
  const auto follow = [&dialog, printers] {
    HideUnhonouredOptions(dialog);
    const bool toFile = IsFileEntry(*printers);
    if (auto* copies = Named<QSpinBox>(&dialog, "copies")) {
      if (toFile) copies->setValue(1);
      copies->setEnabled(!toFile);
    }
    if (auto* duplex = Named<QGroupBox>(&dialog, "duplex")) {
      if (toFile) {
        if (auto* off = Named<QRadioButton>(duplex, "noDuplex")) off->setChecked(true);
      }
      duplex->setEnabled(!toFile);
    }
  };
  QObject::connect(printers, &QComboBox::currentIndexChanged, &dialog, follow);
  follow();
}

std::optional<std::string> SidesOf(QPrinter::DuplexMode mode) {
  switch (mode) {
    case QPrinter::DuplexNone:
      return "one-sided";
    case QPrinter::DuplexLongSide:
      return "two-sided-long-edge";
    case QPrinter::DuplexShortSide:
      return "two-sided-short-edge";
    default:
      return std::nullopt;  // the printer's own choice
  }
}

QPrinter::DuplexMode DuplexOf(const std::optional<std::string>& sides) {
  if (sides == "two-sided-long-edge") return QPrinter::DuplexLongSide;
  if (sides == "two-sided-short-edge") return QPrinter::DuplexShortSide;
  return QPrinter::DuplexNone;
}

}  // namespace

void RunPrintSetupDialog(QtCupsPrinter& printer, QWidget* parent) {
  const std::optional<std::string> current = StartingDestination(printer);
  const JobChoices& was = printer.Choices();

  // The dialog works on a QPrinter of its own, so a Cancel leaves the printer exactly as it was
  // while the user browsed other destinations.
  QPrinter setup(QPrinter::HighResolution);
  if (!was.outputFile.empty()) {
    setup.setOutputFileName(QFile::decodeName(QByteArray::fromStdString(was.outputFile)));
  } else if (current) {
    setup.setPrinterName(QString::fromStdString(*current));
  }
  if (const auto& paper = printer.ChosenPaper()) {
    setup.setPageSize(QPageSize(QSizeF(paper->widthMm, paper->lengthMm), QPageSize::Millimeter));
  }
  setup.setPageOrientation(printer.Orientation() == TPrinterOrientation::poLandscape
                               ? QPageLayout::Landscape
                               : QPageLayout::Portrait);
  setup.setCopyCount(was.copies.value_or(1));
  if (was.sides) setup.setDuplex(DuplexOf(was.sides));

  QPrintDialog dialog(&setup, parent);
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  KeepAboveKeptWindows(dialog);
  // WORKAROUND: Qt's print dialog always confirms with "Print", but nothing is printed here.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
      ok->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
    }
  }
  FollowFileEntry(dialog);
  const DialogReducer reducer(dialog);
  if (dialog.exec() != QDialog::Accepted) return;

  const QPageLayout layout = setup.pageLayout();
  JobChoices chosen;
  if (setup.outputFormat() == QPrinter::PdfFormat && !setup.outputFileName().isEmpty()) {
    chosen.outputFile = QFile::encodeName(setup.outputFileName()).toStdString();
    printer.SetJobChoices(chosen);
    printer.SetDestination(printer.Destination(), PaperOf({}, layout));
  } else {
    const std::string name = setup.printerName().toStdString();
    if (name.empty()) return;
    chosen.copies = setup.copyCount();
    // Two-sided printing only where the printer offers it; else the destination's own setting.
    if (QPrinterInfo(setup).supportedDuplexModes().size() > 1)
      chosen.sides = SidesOf(setup.duplex());
    printer.SetJobChoices(chosen);
    printer.SetDestination(name, PaperOf(name, layout));
  }
  printer.SetOrientation(layout.orientation() == QPageLayout::Landscape
                             ? TPrinterOrientation::poLandscape
                             : TPrinterOrientation::poPortrait);
}

}  // namespace platform
