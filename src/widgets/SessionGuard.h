#pragma once
// The window's side of a device exchange: the questions to the person, the window
// locked while the exchange runs and put back on every way out.
//
// A window handler makes the link's session, then a SessionGuard over it:
//
//     void Form2::recibir()
//     {
//         Modulo1 &m = modulo1();
//         SessionOptions o;
//         o.enlace = ajustesEnlace(m);
//         o.telefono = m_campos.MaskTelefono->text();
//         o.watchdog = m_timer2;
//         DeviceSession session(o);
//         // The call the exchange leaves up is the next one's, on every way out.
//         const auto llamada = qScopeGuard([&] { m.ModemConectado = session.modemConectado(); });
//         SessionGuard guard(this, botonesIntercambio(), session);
//         const DeviceSession::Outcome outcome = guard.start();
//         if (session.identified())
//             apuntaAparato(m, session.identification()); // the current device
//         if (outcome != DeviceSession::Outcome::Ready)
//             return;                          // reported; the guard puts back and ends
//         const Resultado<ProgramacioRebuda> copia =
//             ProgrammingTransfer(session).lee(session.identification().version);
//         ... show copia or its failure ...
//         guard.finish();                      // put back, then close or ask 112, here
//     }
//
// The exchange's frames are the session's (sendRequest(), receive(): the frame is
// returned) or a plain class's over it; receiveOrReport() is the session's receive
// with its failure reported.
//
// start() asks the session's connection question (text 15 or 33 with OK and Cancel,
// or shows its refusal, text 34): anything but OK ends the exchange with nothing else
// touched. Then it disables the buttons (their states saved), sets the window's
// cursor (the hourglass) and calls busy(true), opens the session and reports what
// ended it, if anything (a catalogue text, critical; or the port's own text; nothing
// for a Stop).
// finish(), or the destructor when finish() was not called (failure, cancel, a thrown
// error), calls busy(false), sets the buttons back as they were (restored, never
// inverted) and the cursor, then ends the session: with a modem call up it asks text
// 112 (Yes hangs up, No keeps the call for the next exchange).
//
// From its construction to finish() its window cannot be closed: protegeCierre()
// installs the refusal on a window's frame and Escape; its Exit handler asks
// blocksClose(). A guard over a session refused because another exchange runs does
// nothing at all.
//
// The guard is a template over the session so that this floor needs nothing of the
// link: any type with the members it calls will do (the link's DeviceSession). It
// writes nothing of the shared state: the handler makes the identified device the
// current one and keeps the session's modem call for the next exchange, as above.

#include "base/MessageBox.h"

#include <QCursor>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace slx {

struct GuardOptions {
    Qt::CursorShape cursor = Qt::WaitCursor; // the window's pointer while the exchange runs
    // Busy on (true) once the question was answered OK, off (false) on the way out:
    // the window shows its busy panel or animation, swaps Run and Stop...
    std::function<void(bool on)> busy;
};

// What a guard does to its window, whatever the exchange.
class WindowGuard {
public:
    // active: false for an exchange that was refused; the guard then does nothing.
    WindowGuard(QWidget *window, const QList<QWidget *> &buttons, const GuardOptions &options, bool active);
    ~WindowGuard();
    WindowGuard(const WindowGuard &) = delete;
    WindowGuard &operator=(const WindowGuard &) = delete;

    // The catalogue text, information icon, OK and Cancel: true for OK.
    bool ask(int texto);
    // A catalogue text with OK only (critical unless told).
    void report(int texto, ui::Icon icon = ui::Icon::Critical);
    // A text of its own, critical, OK only.
    void report(const QString &text);
    // Text 112 with Yes and No: true for Yes.
    bool askHangUp();

    QWidget *window() const { return m_window.data(); }
    bool active() const { return m_active; }

    // True when window is the window of a running exchange (or holds it): its frame,
    // Escape and Exit must not close it now.
    static bool blocksClose(const QWidget *window);

protected:
    // Buttons off, the cursor, busy on.
    void lock();
    // The window's close refusal ends, then what lock() changed is put back; once.
    void release();

private:
    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_buttons;
    QList<bool> m_enabled;
    GuardOptions m_options;
    bool m_active = false;
    bool m_locked = false;    // lock() ran: there is something to put back
    bool m_released = false;
    bool m_hadCursor = false; // the window had a cursor of its own
    QCursor m_cursor;         // ... and this one
};

template <class Session> class SessionGuard : public WindowGuard {
public:
    using Outcome = typename Session::Outcome;

    SessionGuard(QWidget *window, const QList<QWidget *> &buttons, Session &session, const GuardOptions &options = {})
        : WindowGuard(window, buttons, options, session.holdsExchange())
        , m_session(session)
    {
    }
    ~SessionGuard()
    {
        // Also on the way out of a thrown error: nothing may escape from here.
        try {
            finish();
        } catch (...) {
        }
    }

    // The question, the window locked, the session opened; Ready when the exchange
    // may go on, else what ended it (reported).
    Outcome start()
    {
        if (!active() || m_started)
            return m_session.outcome();
        m_started = true;
        using Prompt = typename Session::Prompt;
        const Prompt question = m_session.prompt();
        if (question.kind == Prompt::Refuse) {
            report(question.texto);
            m_session.decline();
            return m_session.outcome();
        }
        if (question.kind == Prompt::Ask && !ask(question.texto)) {
            m_session.decline();
            return m_session.outcome();
        }
        lock();
        const Outcome outcome = m_session.open();
        const auto failure = m_session.failure();
        if (!failure.text.isEmpty())
            report(failure.text);
        else if (failure.texto != 0)
            report(failure.texto);
        return outcome;
    }

    // The session's receive, reporting a failure with its text (31 or 62; nothing
    // for Stop).
    auto receiveOrReport(int minLength = 5)
    {
        auto frame = m_session.receive(minLength);
        if (const int texto = frame.texto())
            report(texto);
        return frame;
    }

    // The window put back, then the session ended (text 112 with a call up); once.
    void finish()
    {
        if (m_finished || !active())
            return;
        m_finished = true;
        release();
        if (m_session.finish())
            m_session.hangUp(askHangUp());
    }

    Session &session() { return m_session; }

private:
    Session &m_session;
    bool m_started = false;
    bool m_finished = false;
};

// Makes a window refuse to close by its frame and by Escape while it runs a device
// exchange (an event filter on the window). Its Exit handler asks blocksClose().
void protegeCierre(QWidget *window);

} // namespace slx
