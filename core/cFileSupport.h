#pragma once
// What the file layer needs of memory and threads: aligned buffers from the
// main heap, the main-thread test and a yield for its drive waits.

// 32-byte aligned memory from the main heap; null when size is 0 or the heap
// is exhausted.
void* cFileAlloc(unsigned size);
void cFileFree(void* p);
// True on the program's main thread.
bool cFileIsPrimaryThread();
// Gives the processor to other threads for one round of a wait.
void cFileYield();
