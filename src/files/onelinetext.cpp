/*
 * Replaces control characters one by one before simplified() merges the blanks, because
 * simplified() alone would leave characters that are not white space, such as escape, in the text.
 */
#include "onelinetext.h"

QString OneLineText(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return line.simplified();
}
