// Help > Client Library...: which client library this program loaded and by which rule, every
// candidate passed over and why, and the alias files with their faults; an alias chosen shows
// the description it resolves to.
#pragma once

#include <QDialog>

#include <dbaccess/ClientDiagnostics.h>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace qm {

class TFrmClientLibrary : public QDialog {
  Q_OBJECT
public:
  explicit TFrmClientLibrary(QWidget* parent = nullptr);
  // Reads everything again (the library search, the alias files).
  void Refresh();
  void ChooseAlias(const QString& alias);
  const ClientReport& Report() const { return report_; }

private:
  void showReport();
  void showAlias();

  ClientReport report_;
  QLabel* LblLoaded = nullptr;
  QLabel* LblRule = nullptr;
  QLabel* LblVersion = nullptr;
  QLabel* LblCalls = nullptr;
  QTreeWidget* Candidates = nullptr;
  QTreeWidget* TnsFiles = nullptr;
  QTreeWidget* Faults = nullptr;
  QComboBox* Alias = nullptr;
  QLabel* LblDefined = nullptr;
  QPlainTextEdit* Description = nullptr;
};

}  // namespace qm
