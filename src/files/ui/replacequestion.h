#pragma once

#include <QString>

class QWidget;

// Asks "Die Datei „…“ existiert bereits. Ersetzen?" (Ja/Nein, Nein the
// default) in a box modal to `parent`'s window; true for Ja.
bool askReplaceFile(QWidget* parent, const QString& path);
