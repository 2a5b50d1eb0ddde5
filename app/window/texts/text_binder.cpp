/*
 * Keeps bindings of (target, place, item index, text maker) and applies them by setting a Qt
 * property or a combo-box item text. bind and bindItem turn an English text, plus an optional
 * Chinese one, into a maker that calls localized() each time, so every re-application uses the
 * current language. bindComposed applies a binding at once and replaces any earlier one for the
 * same place. relabelAll drops bindings whose object has been destroyed and applies the rest. The
 * layout direction follows the language code.
 */
#include "app/window/texts/text_binder.h"

#include "app/core/localization.h"
#include "app/window/texts/window_texts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QVariant>
#include <algorithm>

namespace tarnel
{

namespace
{

// ItemText has no property name; apply handles combo-box items before it ever asks for one.
const char *propertyName(TextBinder::Place place)
{
    switch (place) {
    case TextBinder::Place::Text:
        return "text";
    case TextBinder::Place::ToolTip:
        return "toolTip";
    case TextBinder::Place::WindowTitle:
        return "windowTitle";
    case TextBinder::Place::Title:
        return "title";
    case TextBinder::Place::Suffix:
        return "suffix";
    case TextBinder::Place::ItemText:
        break;
    }
    return nullptr;
}

void assertUiThread()
{
    Q_ASSERT(QCoreApplication::instance() &&
             QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

void TextBinder::bind(QObject *target, const QString &english, const QString &chinese, Place place,
                      const QString &suffix)
{
    // An empty Chinese text means the window's table is used; an unlisted label comes back as the
    // English text, so it then reads the same in both languages.
    const QString zh = chinese.isEmpty() ? chineseTextFor(english) : chinese;
    bindComposed(target, place, [zh, english, suffix] { return localized(zh, english) + suffix; });
}

void TextBinder::bindItem(QObject *comboBox, int index, const QString &english, const QString &chinese)
{
    const QString zh = chinese.isEmpty() ? chineseTextFor(english) : chinese;
    bindComposed(
        comboBox, Place::ItemText, [zh, english] { return localized(zh, english); }, index);
}

void TextBinder::bindComposed(QObject *target, Place place, std::function<QString()> make, int index)
{
    assertUiThread();
    if (!target)
        return;
    // The index is kept only for items; every other place stores -1, so a stray index cannot split
    // one place into two bindings.
    Binding binding{target, place, place == Place::ItemText ? index : -1, std::move(make)};
    // The earlier binding is found before the new text is applied. A match is replaced in place,
    // keeping its position in the relabel order.
    const auto same = std::find_if(bindings_.begin(), bindings_.end(), [&](const Binding &b) {
        return b.target == target && b.place == binding.place && b.index == binding.index;
    });
    apply(binding);
    if (same != bindings_.end())
        *same = std::move(binding);
    else
        bindings_.push_back(std::move(binding));
}

void TextBinder::relabelAll()
{
    assertUiThread();
    // Destroyed targets show up as null QPointers and are removed before anything is applied.
    std::erase_if(bindings_, [](const Binding &b) { return b.target.isNull(); });
    for (const Binding &binding : bindings_)
        apply(binding);
}

void TextBinder::unbind(QObject *target)
{
    // Besides the given target, this also sweeps out any binding whose object is already gone.
    std::erase_if(bindings_, [target](const Binding &b) { return b.target == target || b.target.isNull(); });
}

void TextBinder::apply(const Binding &binding)
{
    QObject *target = binding.target.data();
    if (!target)
        return;
    const QString text = binding.make();
    if (binding.place == Place::ItemText) {
        // A target that is not a QComboBox, or an index no longer in range because items were
        // removed, is skipped without a message.
        if (auto *box = qobject_cast<QComboBox *>(target);
            box && binding.index >= 0 && binding.index < box->count())
            box->setItemText(binding.index, text);
        return;
    }
    const char *property = propertyName(binding.place);
    // Debug builds stop here on an undeclared property; otherwise Qt's setProperty would silently
    // add a dynamic property and no text would appear.
    Q_ASSERT_X(target->metaObject()->indexOfProperty(property) >= 0, "TextBinder", property);
    target->setProperty(property, text);
}

Qt::LayoutDirection layoutDirectionForLanguage(const QString &languageCode)
{
    // Only the exact code "ar" gives right to left.
    return languageCode == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
}

void applyLayoutDirectionForLanguage(const QString &languageCode)
{
    QGuiApplication::setLayoutDirection(layoutDirectionForLanguage(languageCode));
}

} // namespace tarnel
