#pragma once
// The about window: the application's icon, name, version and a three-line description, and
// an OK button that closes it. Its texts are looked up when it is built, so a window built
// after a change of language reads in the new language. Deleted when it closes. UI thread.

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

namespace tarnel
{

struct AboutWindowTexts {
    QString title;
    QString description; // three lines
    QString ok;

    // The texts in the current interface language.
    static AboutWindowTexts current();
};

class AboutWindow : public QDialog
{
    Q_OBJECT

  public:
    AboutWindow(const QIcon &icon, const AboutWindowTexts &texts, QWidget *parent = nullptr);

    QLabel *descriptionLabel() const { return description_; }
    QPushButton *okButton() const { return ok_; }

  private:
    QLabel *description_ = nullptr;
    QPushButton *ok_ = nullptr;
};

} // namespace tarnel
