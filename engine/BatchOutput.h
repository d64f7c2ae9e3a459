#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zembrot {

// The batch file's bytes on their way to a descriptor, through a large buffer.
// A full buffer is written by a helper thread while the next one fills, so
// expanding and writing overlap; the thread starts only when a run fills a
// buffer and is joined before the output is destroyed. Errors throw Error
// with the input/output text for the file's name.
class BatchOutput final {
public:
    // Writes to fd, which stays open; name is the file's path, used for errors.
    BatchOutput(int fd, std::string name);
    ~BatchOutput();
    BatchOutput(const BatchOutput&) = delete;
    BatchOutput& operator=(const BatchOutput&) = delete;

    void append(std::string_view bytes) {
        if (bytes.size() > kCapacity - m_used) {
            appendSlow(bytes);
            return;
        }
        std::memcpy(m_buffer.get() + m_used, bytes.data(), bytes.size());
        m_used += bytes.size();
        m_written += bytes.size();
    }

    // Room for size bytes in one piece, handing the buffer on first when
    // needed; nullptr when size exceeds the buffer. What is put there counts
    // after commit().
    char* reserve(std::size_t size) {
        if (size > kCapacity - m_used) {
            handOff();
            if (size > kCapacity)
                return nullptr;
        }
        return m_buffer.get() + m_used;
    }
    void commit(std::size_t size) {
        m_used += size;
        m_written += size;
    }

    // Bytes appended so far.
    std::size_t written() const { return m_written; }

    // Writes out everything appended and waits for it.
    void flush();

    // The size of one buffer.
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;

private:
    void appendSlow(std::string_view bytes);
    // Gives the full buffer to the writer thread and takes the spare one.
    void handOff();
    // Waits until the writer thread is idle; throws its error.
    void waitIdle();
    void writerLoop();

    int m_fd;
    std::string m_name;
    std::unique_ptr<char[]> m_buffer;
    std::unique_ptr<char[]> m_spare;
    std::size_t m_used = 0;
    std::size_t m_written = 0;

    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const char* m_pending = nullptr; // a buffer the writer is to write
    std::size_t m_pendingSize = 0;
    int m_error = 0;
    bool m_stop = false;
};

} // namespace zembrot
