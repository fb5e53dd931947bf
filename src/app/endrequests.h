#pragma once
// The ways a running copy is told to end without the exit question: SIGTERM
// and SIGINT, and the application being told to quit (the session manager's
// end of the desktop session, or anyone's quit call). A signal handler may do
// nothing but write a byte to a pipe; the reaction runs in the event loop.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace nb {

class EndRequests : public QObject {
public:
    // `onSignal` runs in the event loop for each SIGTERM / SIGINT; `onQuit`
    // when the application is told to quit, before the toolkit closes the
    // windows, and again when its event loop ends. The session manager's
    // commit request is not one of them: it comes also when a session is only
    // saved and the program runs on.
    // `onQuit` answers true when the quit must wait (the program cannot end
    // yet and will quit by itself later): the quit request is then kept from
    // ending the event loops now.
    EndRequests(QObject* parent, std::function<void()> onSignal, std::function<bool()> onQuit);
    // The signals take their default action again.
    ~EndRequests() override;

    // From now on a signal ends the process at once (a second signal while a
    // shutdown step hangs).
    static void restoreDefaultSignals();
    // Closes the modal boxes that are up: nobody is there to answer them.
    static void dismissModalBoxes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onSignal_;
    std::function<bool()> onQuit_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace nb
