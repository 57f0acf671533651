#pragma once

#include "tapplication.h"

#include <QObject>

#include <functional>

// Runs one event handler; whatever it throws is shown in the error box and the event loop
// goes on, as it does after any failed command.
template<typename Fn> void RunHandler(Fn &&handler)
{
    try {
        handler();
    } catch (...) {
        TApplication::showCurrentException();
    }
}

// Connects a signal to a parameterless handler of the receiver through RunHandler.
template<typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection ConnectHandler(
    Sender *sender, Signal signal, Receiver *receiver, Handler handler)
{
    return QObject::connect(sender, signal, receiver,
        [receiver, handler]() { RunHandler([&] { std::invoke(handler, receiver); }); });
}
