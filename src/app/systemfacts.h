#pragma once

#include "systemcheck.h"

// The facts of this computer as the running program finds them. Needs a
// QCoreApplication (for the data folder and the SQL drivers); `ftdiVersion`
// comes from the device layer, `serverChosen` from the settings.
SystemFacts CurrentSystemFacts(const QString& ftdiVersion, bool serverChosen);
