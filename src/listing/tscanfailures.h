#pragma once

// What a listing could not read: the folder itself (error set, no entry counted), or entries
// whose details could not be read (their number, and the errno of the first). Entries gone
// between the reading of the folder and of their details count for nothing.
struct TScanFailures
{
    int unreadable = 0;
    int error = 0;
};
