#include "translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void standardButtonsAreGerman();
};

void TestTranslations::standardButtonsAreGerman()
{
    QVERIFY(installQtGermanTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Beenden"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    auto text = [&](QMessageBox::StandardButton b) {
        return box.button(b)->text().remove(QLatin1Char('&'));
    };
    QCOMPARE(text(QMessageBox::Yes), QStringLiteral("Ja"));
    QCOMPARE(text(QMessageBox::No), QStringLiteral("Nein"));
    QCOMPARE(text(QMessageBox::Cancel), QStringLiteral("Abbrechen"));
}

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
