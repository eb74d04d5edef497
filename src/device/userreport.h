#pragma once

#include <QString>

// How the program tells the user something and waits until it was read:
// modal message boxes in the program, a recorder in the tests.
class UserReport
{
public:
    virtual ~UserReport() = default;
    // Modal error message (error icon, one OK button).
    virtual void error(const QString& text) = 0;
    // Plain modal message with an OK button.
    virtual void message(const QString& text) = 0;
};
