// The main frame: menus and toolbar, child windows, the main session's lifecycle and the
// small utilities of the main menu.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

#include "Frame.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class TOracleLogon;

namespace qm {

class Splitter;
class TFrmShowMemo;
struct LogonRequest;

class TOracleForm : public QMainWindow, public Frame {
  Q_OBJECT
public:
  explicit TOracleForm(QWidget* parent = nullptr);
  ~TOracleForm() override;

  // Start-up after creation: the logon command. Afterwards Terminated() tells whether the
  // program has to end (the client library could not be initialised).
  void Start();
  // The same with the logon of the command line: logs on at once when it has a password (a
  // failure shows its error, then the logon dialog), else opens the dialog filled with it.
  void Start(const LogonRequest& request, bool dialogOnFailure = true);
  // Opens the window registered under ID as its menu item or button does (modal windows run
  // here, the SQL window is made anew).
  void OpenCommand(const QString& id);
  bool Terminated() const { return terminated_; }
  QString TerminationMessage() const { return terminationMessage_; }

  // Components.
  TOracleSession* Session;
  TOracleLogon* OracleLogon;
  TOracleQuery* QueryObj;
  TOracleDataSet* QryStatSet;
  TOracleDataSet* QryResultAux;
  QMenuBar* MenuMain;
  QToolBar* PanelTop;
  QLabel* StatusLine;
  QWidget* pnBrowser;
  QLabel* lbClose;
  Splitter* Splitter1;
  QPlainTextEdit* ListSql;
  QMdiArea* Mdi;
  TFrmShowMemo* FrmShowMemo = nullptr;
  TDmMain* DmMainModule = nullptr;
  QWidget* TreeObject = nullptr;
  QAction* MnuMultiSession = nullptr;

  // The toolbar's buttons by name ("BtnConnect", ...) and the menu items by caption.
  QToolButton* button(const QString& name) const;
  QAction* menuItem(const QString& caption) const;
  QMenu* topMenu(const QString& caption) const;

  // Commands.
  void BtnConnectClick();
  void DetectServer();
  void VerifyConnection();
  void Commit();
  void RollBack();
  void TraceOn();
  void TraceOff();
  void DatabaseTime();
  void CompileAllInvalidObjects();
  void ToggleMultiSession();
  void LoadMultiSession();
  void SaveMultiSession();
  // The palette the user chose in Cfg > Palette ("desktop", "light" or "dark"), kept in the
  // settings; choosing one applies it to every open window at once.
  static QString StoredPalette();
  void ChoosePalette(const QString& choice);
  void OpenInvalidObjects(const QString& objectType);
  QWidget* NewSqlWindow();
  void ShowAbout();
  void ShowClientLibrary();
  // Asks every child window to close, front-most first; false when one refused.
  bool CloseAllWindows();
  void EnableCommands();
  void UpdateCaption();
  void FormActivate();
  void SetBrowserVisible(bool visible);

  // Frame.
  TOracleSession* MainSession() override { return Session; }
  TOracleQuery* Query() override { return QueryObj; }
  TOracleDataSet* QryStat() override { return QryStatSet; }
  TDmMain* DmMain() override { return DmMainModule; }
  QObject* Module(const QString& className) override;
  bool DbaViews() const override { return dbaViews_; }
  QString ServerVersion() const override { return serverVersion_; }
  QString AuditSessionId() const override { return auditSessionId_; }
  QString MultiSession() const override { return multiSession_; }
  QString InvalidObjectType() const override { return invalidObjectType_; }
  QWidget* ShowChildWindow(const QMetaObject& kind,
                           const std::function<QWidget*(QWidget* parent)>& create) override;
  void AddChildWindow(QWidget* w) override;
  void RunCommand(const QString& id) override;
  QMdiArea* MdiArea() override { return Mdi; }
  void PrintGrid(QTableView* grid, const QString& title) override;
  QFont PrintFont() const override { return printFont_; }
  void SetStatusText(const QString& text) override;
  QString StatusText() const override;
  const QStringList& KeywordLines() const override { return keywordLines_; }
  void LoadKey(SqlEditor* editor) override;
  void ShowMemo(TOracleDataSet* dataSet, const QString& field) override;

  // For tests: the state the logon leaves.
  void setDbaViews(bool v) { dbaViews_ = v; }

protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  enum class Kind { None, Child, Modal, SqlWindow, Invalid, Custom };
  struct Command {
    QString id;                   // registry id of the window, when it opens one
    Kind kind = Kind::None;
    std::function<void()> run;    // Custom
    QString argument;             // Invalid: the object type
    bool available() const;
  };
  struct Item {
    QAction* action = nullptr;
    QToolButton* button = nullptr;
    Command command;
    bool alwaysEnabled = false;
  };

  void buildMenus();
  void buildToolbar();
  void buildBrowserPanel();
  QAction* addMenuItem(QMenu* menu, const QString& caption, const Command& command);
  QToolButton* addButton(const QString& name, const QString& hint, const QString& glyph,
                         const Command& command, bool alwaysEnabled = false);
  void execute(const Command& command);
  void runModal(const QString& id);
  void terminate(const QString& message);
  void readAuditSessionId();
  void afterLogon();
  // "Line l, column c: text" of the first error ALL_ERRORS holds for the object, or empty.
  QString firstCompileError(const QString& owner, const QString& name, const QString& type);  // what follows every logon attempt: commands, caption, server detection
  void setSqlTrace(bool on);
  QString fallbackVersion() const;

  std::vector<Item> items_;
  std::vector<QMenu*> menus_;
  bool dbaViews_ = false;
  QString serverVersion_;
  QString auditSessionId_;
  QString multiSession_ = QStringLiteral("1");
  QString invalidObjectType_;
  QFont printFont_;
  QStringList keywordLines_;
  bool terminated_ = false;
  QString terminationMessage_;
  bool closing_ = false;
};

}  // namespace qm
