// Through this registry a window library makes its commands available to the frame: a command
// id (the window's class name, "TFrmSession") maps to the window's kind and a factory. A menu
// item or button whose command is not registered stays disabled.
//
// A window library defines   void qmRegisterCommands_<library>(qm::CommandRegistry&)
// (for example qmRegisterCommands_monitor); the program calls it at start-up for every
// window library it links.
#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include "ObjectWindow.h"
#include <functional>
#include <map>
#include <type_traits>
#include <vector>

class QObject;
class QTableView;
class QWidget;

namespace qm {

class Frame;

struct WindowCommand {
  const QMetaObject* kind = nullptr;
  std::function<QWidget*(QWidget* parent)> create;
  bool showsObject = false;  // the window is an ObjectWindow, opened on an owner and a name
};

class CommandRegistry {
public:
  static CommandRegistry& instance();

  template <class W>
  void addWindow(const QString& id) {
    add(id, {&W::staticMetaObject, [](QWidget* parent) -> QWidget* { return new W(parent); },
             std::is_base_of_v<ObjectWindow, W>});
  }
  void add(const QString& id, const WindowCommand& command);
  void remove(const QString& id);
  const WindowCommand* find(const QString& id) const;
  bool has(const QString& id) const { return find(id) != nullptr; }
  // Every registered id, in order.
  QStringList ids() const;

  // Modules created at start-up after TDmMain, in the order added (TDmUser, TDmBrowser).
  std::vector<std::function<QObject*(Frame& frame, QObject* owner)>> modules;
  // Run at every activation of the frame, after TDmMain's switch (TDmBrowser's switch).
  std::vector<std::function<void(Frame& frame)>> onActivate;
  // The object browser tree placed in the browser panel, and its rebuild after CloseAllWindows.
  std::function<QWidget*(QWidget* parent)> browserTree;
  std::function<void(QWidget* tree)> initBrowserTree;
  // Grid printing (the grid report window).
  std::function<void(QTableView* grid, const QString& title)> printGrid;
  // The query report window over a statement (the SQL window's "Print Result"); errors of
  // opening the statement propagate.
  std::function<void(QWidget* parent, const QString& statement)> printQuery;

private:
  std::map<QString, WindowCommand> commands_;
};

}  // namespace qm
