/*
 * Collects appended bytes in one buffer while a helper thread writes the previous one, so at most
 * one buffer is in flight and the bytes reach the descriptor in order. m_pending carries the
 * hand-over: handOff() sets it, writerLoop() clears it after the write, and waitIdle() waits for
 * that. A write error in the helper is kept in m_error and surfaces at the next handOff() or
 * flush(). Call flush() before destruction, because the destructor does not write what is still in
 * m_buffer.
 */
#include "engine/BatchOutput.h"

#include "engine/ErrorTexts.h"
#include "platform/Error.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace zembrot {

BatchOutput::BatchOutput(int fd, std::string name)
    : m_fd(fd)
    , m_name(std::move(name))
    , m_buffer(std::make_unique_for_overwrite<char[]>(kCapacity)) {}

BatchOutput::~BatchOutput() {
    if (!m_writer.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_writer.join();
}

void BatchOutput::appendSlow(std::string_view bytes) {
    while (!bytes.empty()) {
        // A buffer filled exactly stays until more bytes come. With 6 bytes of room, a 10-byte
        // append copies 6, hands the buffer off and copies 4.
        if (m_used == kCapacity)
            handOff();
        const std::size_t room = std::min(kCapacity - m_used, bytes.size());
        std::memcpy(m_buffer.get() + m_used, bytes.data(), room);
        m_used += room;
        m_written += room;
        bytes.remove_prefix(room);
    }
}

void BatchOutput::handOff() {
    if (m_used == 0)
        return;
    // The spare is the buffer written last, so it may be refilled only once the writer is done
    // with it.
    waitIdle();
    if (!m_spare)
        m_spare = std::make_unique_for_overwrite<char[]>(kCapacity);
    if (!m_writer.joinable())
        m_writer = std::thread(&BatchOutput::writerLoop, this);
    {
        const std::lock_guard lock(m_mutex);
        m_pending = m_buffer.get();
        m_pendingSize = m_used;
    }
    m_changed.notify_all();
    m_buffer.swap(m_spare);
    m_used = 0;
}

void BatchOutput::waitIdle() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pending == nullptr; });
    // The error is never cleared, so later calls throw it too.
    if (m_error != 0)
        throw Error(IoErrorText(m_error, m_name));
}

void BatchOutput::flush() {
    waitIdle();
    if (m_used == 0)
        return;
    const std::size_t size = m_used;
    // Reset before the write, so a failed flush does not leave bytes to be written twice.
    m_used = 0;
    if (const int error = WriteAll(m_fd, {m_buffer.get(), size})) {
        const std::lock_guard lock(m_mutex);
        m_error = error;
        throw Error(IoErrorText(error, m_name));
    }
}

void BatchOutput::writerLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending != nullptr || m_stop; });
        // Pending bytes come before m_stop, so a buffer already handed over is still written on
        // destruction.
        if (!m_pending)
            return;
        const char* const data = m_pending;
        const std::size_t size = m_pendingSize;
        lock.unlock();
        const int error = WriteAll(m_fd, {data, size});
        lock.lock();
        if (error != 0 && m_error == 0)
            m_error = error;
        m_pending = nullptr;
        m_changed.notify_all();
    }
}

} // namespace zembrot
