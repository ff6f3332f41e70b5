#pragma once

#include <QString>

namespace qm {

// A window that shows one object (a table, a stored unit, a view, a snapshot...), opened by
// another window with the object's owner and name: the browser, the object finder, the SQL
// window's object picker and the status windows open the table tools and the editors this way.
class ObjectWindow {
public:
  virtual ~ObjectWindow() = default;
  // Takes OWNER and NAME (TYPE when the window shows several kinds, e.g. "PACKAGE BODY") and
  // loads what it shows.
  virtual void OpenObject(const QString& owner, const QString& name, const QString& type) = 0;
};

}  // namespace qm
