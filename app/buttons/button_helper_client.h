#pragma once
// The running button helper as the window's button side sees it: start it for a USB identity,
// stop it, and receive its button events and status texts. USBButtonHelper runs the real tool;
// tests use a fake.
//
// UI thread only: start(), stop() and both callbacks.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarnel
{

class ButtonHelperClient
{
  public:
    virtual ~ButtonHelperClient() = default;

    // The event name of every EVENT line: "ZOOM_IN", "ZOOM_OUT", "PHOTO" (or whatever else the
    // tool prints after "EVENT ").
    std::function<void(const QString &)> onEvent;
    // Every other line of the tool, and the client's own reports.
    std::function<void(const QString &)> onStatus;

    // Stops any running helper first, so at most one runs. The strings reach the tool as given.
    virtual void start(const QString &vid, const QString &pid, const std::optional<QString> &location,
                       bool photo, bool debug) = 0;
    virtual void stop() = 0;
};

// The tool's command line for these values, in its order: --vid, --pid, --poll-ms 50, --photo
// 1|0, then --location (only for a non-empty location) and --debug (only when set).
QStringList buttonHelperArguments(const QString &vid, const QString &pid,
                                  const std::optional<QString> &location, bool photo, bool debug);

} // namespace tarnel
