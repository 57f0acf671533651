#pragma once

#include "savewholefile.h"

#include <functional>

// What a write does with its content once its questions are answered: writes a file, or fills
// the clipboard's text, from the content the producer given makes; false when the content
// stopped before its end.
using TWriteDelivery = std::function<bool(const TContentProducer &content)>;

// Carries out a write: hands the content, or a producer of the same content that the runner
// watches, to the delivery, wherever and whenever the runner chooses, and answers the
// delivery's result.
using TWriteRunner = std::function<bool(const TContentProducer &, const TWriteDelivery &)>;

// Carries out the write through the runner, or here and now where none is given.
inline bool RunWrite(
    const TWriteRunner &runner, const TContentProducer &content, const TWriteDelivery &delivery)
{
    return runner ? runner(content, delivery) : delivery(content);
}
