/*
 * Builds a fixed-size, non-modal dialog from absolute geometry. Its texts are chosen once by
 * AboutWindowTexts::current, which picks each language at the moment it is called, so a built
 * window keeps the language it was built in. The description label and OK button stay reachable
 * through accessors.
 */
#include "app/window/about/about_window.h"

#include "app/core/localization.h"
#include "app/window/report/diagnostic_report.h"
#include "app/window/widgets/auxiliary_window_style.h"
#include "app/window/widgets/tarnel_theme.h"

#include <QLabel>
#include <QPushButton>

namespace tarnel
{

using namespace TarnelTheme;

AboutWindowTexts AboutWindowTexts::current()
{
    // The description joins three looked-up pieces with two line breaks, one line each.
    return {
        localized(QStringLiteral("关于 TARNEL"), QStringLiteral("About TARNEL")),
        localized(QStringLiteral("数码显微镜软件"), QStringLiteral("Digital Microscope Software")) +
            QLatin1Char('\n') +
            localized(QStringLiteral("支持预览、拍照、录像"),
                      QStringLiteral("Supports preview, snapshot, video recording")) +
            QLatin1Char('\n') + localized(QStringLiteral("及软件缩放"), QStringLiteral("software zoom")),
        localized(QStringLiteral("好"), QStringLiteral("OK")),
    };
}

// Every element is centred on the window's vertical axis, so the same geometry serves left-to-
// right and right-to-left languages.
AboutWindow::AboutWindow(const QIcon &icon, const AboutWindowTexts &texts, QWidget *parent) : QDialog(parent)
{
    // Closing frees the dialog, so a pointer to it is not valid after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(texts.title);
    // With a width of 440 the centre is x = 220: the icon at 184 + 72/2, the name at 30 + 380/2
    // and the description at 42 + 356/2 all land there.
    setFixedSize(440, 310);
    auxiliary_window::applyWindowBackground(*this);

    auto *iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("aboutIcon"));
    iconLabel->setGeometry(184, 22, 72, 72);
    iconLabel->setAlignment(Qt::AlignCenter);
    // The pixmap is asked for at the window's device pixel ratio, so it stays sharp on
    // high-density screens.
    iconLabel->setPixmap(icon.pixmap(QSize(72, 72), devicePixelRatioF()));

    auto *name = auxiliary_window::label(QStringLiteral("TARNEL"), auxiliary_window::font(19, QFont::Bold),
                                         primaryText, this);
    name->setGeometry(30, 100, 380, 26);
    name->setAlignment(Qt::AlignCenter);

    auto *version = auxiliary_window::label(QStringLiteral("TARNEL ") + QLatin1String(applicationVersion),
                                            auxiliary_window::font(13), secondaryText, this);
    version->setGeometry(30, 130, 380, 20);
    version->setAlignment(Qt::AlignCenter);

    description_ = auxiliary_window::label(texts.description, auxiliary_window::font(13), bodyText, this);
    description_->setGeometry(42, 154, 356, 56);
    description_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Wrapping keeps a long translated line inside the 356-pixel width.
    description_->setWordWrap(true);

    ok_ = auxiliary_window::pushButton(texts.ok, this);
    ok_->move(160, 244);
    // As the default button, OK is pressed by Enter.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::close);
}

} // namespace tarnel
