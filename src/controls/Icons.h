// The program's pictures: the Breeze icon theme (installed with the program's packages) set up
// once, so they show on any desktop, and a few of our own in the same style where the theme has
// no fitting picture (tablespace, sequence, database link, redo log, block map...).
#pragma once

#include <QIcon>
#include <QString>

namespace qm {

// Points Qt at the Breeze theme (Breeze Dark under a dark palette); safe to call again.
void setupIcons();
// Breeze or Breeze Dark, whichever suits the application's palette now.
void selectIconTheme();
// The picture NAME: one of ours ("qm-..."), else the theme's; a null icon when neither has it.
QIcon themeIcon(const QString& name);
// The picture for a tool button of this caption or hint ("Refresh", "Print Grid", "Close"...);
// a null icon for a caption without one.
QIcon captionIcon(const QString& caption);

}  // namespace qm
