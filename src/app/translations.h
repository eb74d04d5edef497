#pragma once

class QCoreApplication;

// Installs Qt's own German texts (standard buttons "Ja", "Nein",
// "Abbrechen", file dialogs) into `app`. Returns false when they are not
// installed on this system; the program then runs with Qt's English texts.
bool installQtGermanTranslations(QCoreApplication& app);
