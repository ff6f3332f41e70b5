// What the stored-code editor tests share: the editors registered as the frame knows them, a
// main session of a plain user (SCOTT unless a test says otherwise), and small helpers.
#pragma once

#include <QTest>

#include "Shots.h"
#include "WindowTest.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/CommandRegistry.h"
#include "shell/ListKit.h"

void qmRegisterCommands_storedcode(qm::CommandRegistry& registry);

namespace sctest {

inline const QStringList& editorIds() {
  static const QStringList ids = {"TFrmProcedure",    "TFrmFunction",     "TFrmPackage",       "TFrmPackageBody",
                                  "TFrmProcedureMdi", "TFrmFunctionMdi",  "TFrmFunctionMDI",   "TFrmPackageMdi",
                                  "TFrmPackageBodyMdi", "TFrmTrigger",    "TFrmTriggerMdi",    "TFrmTriggerTable",
                                  "TFrmView",         "TFrmViewMdi"};
  return ids;
}

class StoredCodeTest : public qmtest::WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    qmRegisterCommands_storedcode(qm::CommandRegistry::instance());
  }
  void TearDown() override {
    for (const QString& id : editorIds()) qm::CommandRegistry::instance().remove(id);
    for (auto& w : frame_ ? frame_->childWindows : std::vector<QPointer<QWidget>>{})
      if (w) delete w.data();
    WindowTest::TearDown();
  }
  QString mainUser() const override { return QStringLiteral("SCOTT"); }
  QString mainPassword() const override { return QStringLiteral("TIGER"); }

  // A child-window editor opened on OWNER.NAME as the browser opens it; owned by the test frame.
  template <class W>
  W* openChild(const QString& id, const QString& owner, const QString& name) {
    qm::kit::openObjectWindow(id, owner, name);
    if (frame_->childWindows.empty()) return nullptr;
    auto* w = qobject_cast<W*>(frame_->childWindows.back().data());
    if (w) w->resize(900, 640);
    return w;
  }

  // The lines of a one-column query.
  QStringList column(const QString& sql) {
    QStringList out;
    TOracleQuery q;
    q.setSession(main_.get());
    q.setSQL(sql);
    q.Execute();
    while (!q.Eof()) {
      out << q.FieldAsString(0);
      q.Next();
    }
    return out;
  }

  static void setLine(qm::SqlEditor* editor, int index, const QString& text) {
    QStringList lines = editor->lines();
    lines[index] = text;
    editor->setLines(lines);
  }
};

}  // namespace sctest
