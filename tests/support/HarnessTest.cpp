// The harness's own checks: the dialog seam answers and records, screenshots are written, and
// the fonts that make text readable are installed.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>

#include "Shots.h"
#include "controls/Dialogs.h"

TEST(DialogSeam, ScriptedAnswersAndRecordsWhatWasShown) {
  qm::ScriptedDialogs dialogs;
  dialogs.buttons.push_back(QMessageBox::Yes);
  EXPECT_TRUE(qm::Dialogs::confirm(nullptr, "Kill Session?", "Warning"));
  // Queue empty: a Yes/No question answers No, so nothing runs by accident.
  EXPECT_FALSE(qm::Dialogs::confirm(nullptr, "Drop it?", "Warning"));
  dialogs.buttons.push_back(QMessageBox::Cancel);
  EXPECT_FALSE(qm::Dialogs::confirm(nullptr, "Escape counts as No", "Warning"));
  qm::Dialogs::message(nullptr, "Done", "Quillmark", QMessageBox::Critical);

  ASSERT_EQ(dialogs.shown.size(), 4u);
  EXPECT_EQ(dialogs.shown[0].title, "Warning");
  EXPECT_EQ(dialogs.shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(dialogs.shown[3].icon, QMessageBox::Critical);
  EXPECT_EQ(dialogs.lastMessage(), "Done");

  dialogs.files.push_back("/tmp/x.sql");
  EXPECT_EQ(qm::Dialogs::openFile(nullptr, "Open"), "/tmp/x.sql");
  EXPECT_TRUE(qm::Dialogs::saveFile(nullptr, "Save").isEmpty());

  QString value = "old";
  dialogs.texts.push_back({true, "AT&T"});
  EXPECT_TRUE(qm::Dialogs::inputText(nullptr, "Script", "Enter value for name:", value));
  EXPECT_EQ(value, "AT&T");
  EXPECT_FALSE(qm::Dialogs::inputText(nullptr, "Script", "Enter value for other:", value));
  EXPECT_EQ(value, "AT&T");
}

TEST(DialogSeam, HandlerRestoredWhenScriptEnds) {
  qm::DialogHandler* real = qm::Dialogs::handler();
  {
    qm::ScriptedDialogs outer;
    {
      qm::ScriptedDialogs inner;
      EXPECT_EQ(qm::Dialogs::handler(), &inner);
    }
    EXPECT_EQ(qm::Dialogs::handler(), &outer);
  }
  EXPECT_EQ(qm::Dialogs::handler(), real);
}

TEST(Screenshots, WritesAReadablePicture) {
  QLabel label("Quillmark");
  label.resize(200, 40);
  const QString file = qmtest::saveShot(&label, "harness-label");
  ASSERT_FALSE(file.isEmpty());
  QImage image(file);
  EXPECT_EQ(image.size(), QSize(200, 40));
}

TEST(Screenshots, TextFontsAreInstalled) {
  // Without a font package every glyph renders as a box.
  EXPECT_FALSE(QFontInfo(QFont()).family().isEmpty());
  EXPECT_FALSE(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family().isEmpty());
}
