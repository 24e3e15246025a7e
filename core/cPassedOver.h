#pragma once
// Stored objects passed over while a file is read on this thread: objects
// whose own reader rejected their block (an element of an owning array,
// say), which the readers drop and read on past. The readers count them, so
// that whoever loads a file can say that it loaded damaged and by how much.
class cPassedOver
{
public:
    // One more object passed over.
    static void Count();
    // Starts the count of one file's read and answers the count it puts
    // aside (a file read while another is being read counts on its own).
    static int Start();
    // The count since Start, which it ends: the count put aside goes on.
    static int Finish(int putAside);
};
