#pragma once
// Re-labelling in place after a change of language. Each binding remembers where a text goes
// (a widget's or an action's text, tooltip, window title, title, suffix or a combo-box item)
// and how to make it (usually one message in Chinese and English, looked up anew);
// binding sets the text at once, and relabelAll() sets every bound text again in the current
// language. A binding whose object is gone is skipped and dropped. Binding the same place again
// replaces the earlier binding. UI thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <Qt>
#include <functional>
#include <vector>

namespace tarnel
{

class TextBinder
{
  public:
    enum class Place {
        Text,        // "text": labels, buttons, actions
        ToolTip,     // "toolTip": widgets, actions
        WindowTitle, // "windowTitle": top-level widgets
        Title,       // "title": menus, group boxes
        Suffix,      // "suffix": spin boxes
        ItemText,    // the text of one combo-box item
    };

    // The message given by its English text and, optionally, its Chinese text (else the
    // window's own Chinese label for that English text), followed by `suffix` (not translated,
    // e.g. the ":" after a row label).
    void bind(QObject *target, const QString &english, const QString &chinese = {}, Place place = Place::Text,
              const QString &suffix = {});

    // A combo-box item's text.
    void bindItem(QObject *comboBox, int index, const QString &english, const QString &chinese = {});

    // Any text made by `make` (e.g. a tooltip put together from two messages).
    void bindComposed(QObject *target, Place place, std::function<QString()> make, int index = -1);

    // Sets every bound text now, in the current language.
    void relabelAll();

    void unbind(QObject *target);
    std::size_t size() const { return bindings_.size(); }

  private:
    struct Binding {
        QPointer<QObject> target;
        Place place;
        int index;
        std::function<QString()> make;
    };
    static void apply(const Binding &binding);

    std::vector<Binding> bindings_;
};

// Right to left for Arabic, left to right for every other interface language.
Qt::LayoutDirection layoutDirectionForLanguage(const QString &languageCode);

// Lays out every window of the application for the language: widgets that do not set their own
// direction follow at once.
void applyLayoutDirectionForLanguage(const QString &languageCode);

} // namespace tarnel
