#pragma once
// Every command the window offers. The buttons, the menu, the key filter and the microscope's
// own buttons all name a command; the window's action table (one QAction each) carries it out,
// so each command does the same thing whichever way it is given.

namespace tarnel
{

enum class WindowCommand {
    SnapPhoto,
    ToggleRecording,
    ToggleFullscreen,
    ExitFullscreen,
    ZoomIn,
    ZoomOut,
    ResetZoom,
    ShowCameraControls,
    ToggleMirror,
    RotateTo0,
    RotateTo90,
    RotateTo180,
    RotateTo270,
    OpenSaveFolder,
    ShowKeyboardShortcuts,
    ShowDiagnosticReport,
    ShowAbout,
    Quit,
};

} // namespace tarnel
