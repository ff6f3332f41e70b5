#include "BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

BusyCursor::BusyCursor(bool on) {
  if (!on || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  active_ = true;
}

BusyCursor::~BusyCursor() {
  if (active_) QGuiApplication::restoreOverrideCursor();
}
