// What the process's console handler shares with the output file on
// Windows: the temporary file that a console event ending the run removes
// first, and a lock that keeps the handler out while the file is made,
// renamed or removed. For the platform layer's files.

#ifndef RCPCNV_PLATFORM_PROCESS_WINDOWS_H_
#define RCPCNV_PLATFORM_PROCESS_WINDOWS_H_

namespace rcpcnv {

// Names the file that the handler removes (null: none); call with the lock
// held. Once the output is in place, the handler lets the event end the run
// as it would.
void SetPendingTemporary(const wchar_t* name);
void SetOutputInPlace();

// The lock, held for a scope with std::lock_guard.
struct TemporaryLock {
  void lock();
  void unlock();
};
extern TemporaryLock temporary_lock;

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_PROCESS_WINDOWS_H_
