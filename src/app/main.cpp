#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdio>
#include <cstring>

#include "Screenshot.h"
#include "controls/ErrorHandler.h"
#include "controls/Palette.h"
#include "dbaccess/OciLibrary.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"
#include "shell/CommandRegistry.h"
#include "shell/ListKit.h"
#include "shell/LogonArgs.h"
#include "shell/OracleUnit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Every handler runs its body inside qm::guard; should one forget, the error still reaches
// the same handler instead of unwinding through the event loop.
class Application : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      qm::handleException(nullptr, std::current_exception());
      return false;
    }
  }
};

// Qt complains on every start when the session has no runtime folder: give it a private one.
void ensureRuntimeDir() {
  if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) return;
  const QByteArray dir = QByteArray("/tmp/quillmark-runtime-") + QByteArray::number(getuid());
  if (mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) return;
  struct stat st {};
  if (lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return;
  chmod(dir.constData(), 0700);
  qputenv("XDG_RUNTIME_DIR", dir);
}

// The offscreen platform's notes on what it cannot do are no news to a user.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// The dictionary type of the objects a window that shows one object is opened on, from its id.
QString objectTypeOf(const QString& id) {
  static const std::pair<const char*, const char*> kinds[] = {
      {"PackageBody", "PACKAGE BODY"}, {"Package", "PACKAGE"},   {"Procedure", "PROCEDURE"},
      {"Function", "FUNCTION"},        {"Trigger", "TRIGGER"},   {"View", "VIEW"},
      {"Snap", "SNAPSHOT"},            {"Sequence", "SEQUENCE"}, {"Link", "DATABASE LINK"},
  };
  for (const auto& k : kinds)
    if (id.contains(QLatin1String(k.first), Qt::CaseInsensitive)) return QString::fromLatin1(k.second);
  return QStringLiteral("TABLE");
}

// A window that shows one object opens on the first such object the user owns (else any).
bool openOnFirstObject(qm::TOracleForm& frame, const QString& id) {
  const qm::WindowCommand* cmd = qm::CommandRegistry::instance().find(id);
  if (!cmd || !cmd->showsObject) return false;
  const QString type = objectTypeOf(id);
  TOracleQuery q;
  q.setSession(frame.Session);
  q.SQL() << QStringLiteral("select owner, object_name from all_objects where object_type = :type")
          << QStringLiteral(" order by decode(owner, user, 0, 1), owner, object_name");
  q.DeclareVariable(QStringLiteral("type"), otString);
  q.SetVariable(QStringLiteral("type"), type == QLatin1String("SNAPSHOT") ? QStringLiteral("TABLE") : type);
  q.Execute();
  const QString owner = q.Eof() ? QString() : q.FieldAsString(0);
  const QString name = q.Eof() ? QString() : q.FieldAsString(1);
  q.Close();
  qm::guard(&frame, [&] { qm::kit::openObjectWindow(id, owner, name, type); });
  return true;
}

void printWindowNames() {
  std::fprintf(stderr, "known window names:\n");
  for (const QString& id : qm::CommandRegistry::instance().ids())
    std::fprintf(stderr, "  %s\n", qPrintable(id));
}

}  // namespace

// Generated: calls the registration function of every window library linked in.
void qmRegisterAllCommands(qm::CommandRegistry& registry);

int main(int argc, char** argv) {
  ensureRuntimeDir();
  // A screenshot needs no display: without one it is drawn offscreen.
  bool screenshot = false;
  for (int i = 1; i < argc; ++i) screenshot = screenshot || std::strcmp(argv[i], "--screenshot") == 0;
  if (screenshot && qgetenv("DISPLAY").isEmpty() && qgetenv("WAYLAND_DISPLAY").isEmpty() &&
      !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(&quietMessages);
  Application app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillmark"));
  QStringList args = QApplication::arguments();
  const qm::ScreenshotRequest shot = qm::takeScreenshotRequest(args);
  // --palette light|dark|desktop wins over the one kept in the settings (for this run only).
  QString palette = qm::TOracleForm::StoredPalette();
  for (int i = 0; i + 1 < args.size(); ++i)
    if (args[i] == QLatin1String("--palette")) {
      palette = args[i + 1];
      args.remove(i, 2);
      break;
    }
  qm::applyPalette(qm::paletteChoiceFrom(palette));
  OciLibrary::setCommandLine(args);
  qmRegisterAllCommands(qm::CommandRegistry::instance());

  const qm::LogonRequest logon = qm::takeLogonRequest(args);
  if (!logon.error.isEmpty()) {
    std::fprintf(stderr, "quillmark: %s\n", qPrintable(logon.error));
    return 2;
  }
  if (!shot.window.isEmpty()) {
    if (!qm::CommandRegistry::instance().has(shot.window)) {
      std::fprintf(stderr, "quillmark: no window named %s\n", qPrintable(shot.window));
      printWindowNames();
      return 2;
    }
    if (shot.file.isEmpty() || !logon.present || !logon.hasPassword) {
      std::fprintf(stderr, "quillmark: --window needs --screenshot FILE and a logon USER/PASSWORD[@ALIAS]\n");
      return 2;
    }
  }
  if (!shot.window.isEmpty()) qm::answerDialogsUnattended();

  qm::TOracleForm frame;
  if (shot.window.isEmpty()) {
    // The logon dialog comes up before the frame: the screenshot may catch either.
    qm::scheduleScreenshot(shot, &frame);
    frame.Start(logon);
    if (frame.Terminated()) return 1;
    if (qm::screenshotTaken()) return qm::screenshotStatus();
    frame.showMaximized();
    return app.exec();
  }

  // A window's screenshot: log on without the dialog, open the window as its command does.
  frame.Start(logon, /*dialogOnFailure=*/false);
  if (frame.Terminated()) return 1;
  if (!frame.Session->Connected()) {
    std::fprintf(stderr, "quillmark: the logon failed\n");
    return 1;
  }
  frame.showMaximized();
  qm::scheduleScreenshot(shot, &frame, 800, [&frame]() -> QWidget* {
    QMdiSubWindow* sub = frame.MdiArea()->activeSubWindow();
    if (!sub && !frame.MdiArea()->subWindowList().isEmpty()) sub = frame.MdiArea()->subWindowList().last();
    return sub ? sub->widget() : nullptr;
  });
  if (!openOnFirstObject(frame, shot.window)) frame.OpenCommand(shot.window);
  if (qm::screenshotTaken()) return qm::screenshotStatus();
  app.exec();
  return qm::screenshotStatus();
}
