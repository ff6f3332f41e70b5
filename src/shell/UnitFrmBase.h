// The empty common base of several list windows (redo logs, parameters, database links,
// rollback segments, sequences, segments).
#pragma once

#include <QWidget>

class TFrmBase : public QWidget {
  Q_OBJECT
public:
  explicit TFrmBase(QWidget* parent = nullptr) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
  }
};
