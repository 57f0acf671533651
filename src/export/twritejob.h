#pragma once

#include "runwrite.h"
#include "tprogresspace.h"

#include <functional>

// A write carried out on a thread of its own while this thread goes on handling its events, so
// that the window answers throughout. What the content reads must not change meanwhile: the
// caller sees to it. The write is abandoned, and nothing delivered, when the caller gives it up
// before its content, made whole, was let through to the delivery.
class TWriteJob
{
public:
    // Told, on this thread, the percentage of the rows written, as TProgressPace paces it.
    using Progress = std::function<void(int percent)>;
    // Asked on this thread, between its events: whether the write is to be abandoned.
    using GivenUp = std::function<bool()>;

    // A content of that many rows.
    TWriteJob(int rows, Progress progress, GivenUp givenUp, TProgressPace::Clock clock = {});

    // Carries out the write as a TWriteRunner does: runs the delivery on a thread of its own
    // (here, where no thread starts) with a producer of the content that the job watches, and
    // handles this thread's events until the delivery returns; answers what the delivery
    // answered, false for a write abandoned. What the delivery threw is thrown here.
    bool run(const TContentProducer &content, const TWriteDelivery &delivery);

private:
    int m_rows;
    Progress m_progress;
    GivenUp m_givenUp;
    TProgressPace::Clock m_clock;
};
