#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Info": what the program measures, its software and hardware versions, the
// running operating system and a link to the maker's home page.
class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    // Keeps a reference to the software version text, which the main window
    // owns and fills in when it is shown; each showing displays it anew.
    TFormAbout(const QString& softwareVersionText, QWidget* parent = nullptr);

    // Hands a web address to the desktop's browser; tests replace it.
    std::function<bool(const QUrl&)> openUrl;

    void FormShow();
    void LblHomePageClick();
    void BitBtnCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QString& m_softwareVersionText;

    QLabel* Image1;
    QPlainTextEdit* Memo1;
    QLabel* LblSVersion;
    QLabel* LblHVersion;
    QLabel* LblHomePage;
    QLabel* LblWinVersion;
    QPushButton* BitBtnClose;
};
