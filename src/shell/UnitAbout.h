#pragma once

#include <QDialog>

namespace qm {

class TFrmAbout : public QDialog {
  Q_OBJECT
public:
  explicit TFrmAbout(QWidget* parent = nullptr);
};

}  // namespace qm
