#pragma once

class QKeyEvent;
class QWheelEvent;
class QWidget;

// The keys a video player is expected to know, beside the window's own actions (Ctrl+H, Ctrl+G,
// F1, F2) and Esc, which the window handles before these and which keep their meaning.
// A key typed into a text box stays the box's, and keys a list or a choice box moves with stay theirs.
class TPlayerKeys {
public:
    enum class Operation {
        Nothing,
        PauseOrResume,
        FullScreen,
        Mute,
        VolumeUp,
        VolumeDown,
        NextTab,
        PreviousTab,
        CloseTab,
        Quit,
        PlayCamera,
        Search,
        OpenFile,
        OpenAddress,
        SeekBack,
        SeekForward,
        // + and −: they zoom a moving camera only
        ZoomIn,
        ZoomOut,
    };

    TPlayerKeys(const QWidget* cameraList, const QWidget* searchBox);

    // What the key asks for, typed into typedInto (the control that has the focus).
    Operation ForKey(const QKeyEvent& key, const QWidget* typedInto) const;
    // Volume steps up (positive) or down of a turn of the wheel; a fine-grained wheel adds up to whole steps.
    int VolumeSteps(const QWheelEvent& wheel);

private:
    const QWidget* m_cCameraList;
    const QWidget* m_cSearchBox;
    int m_nWheelRest = 0;
};
