// The program's pictures: the Breeze icon theme (installed with the program's packages) set up
// once, so they show on any desktop, and a few of our own in the same style where the theme has
// no fitting picture (tablespace, sequence, database link, redo log, block map...).
#pragma once

#include <QIcon>
#include <QString>

namespace qm {

// Points Qt at the Breeze theme (Breeze Dark under a dark palette); safe to call again.
void setupIcons();
// The picture NAME: one of ours ("qm-..."), else the theme's; a null icon when neither has it.
QIcon themeIcon(const QString& name);

}  // namespace qm
