#pragma once
// A game socket for tests: connections that a test opens, readies and
// drops, and a record of every message sent and every connection closed.
// Install it with Install(); the destructor takes it out again.
#include "network/nwNetworkManager.h"
#include "network/nwSocket.h"

#include <map>
#include <memory>
#include <typeinfo>
#include <vector>

class RecordingSocket : public nwSocket
{
public:
    struct Sent
    {
        nwConnectionHandle connection;
        nwConnection::nwSendMethod method;
        const std::type_info* type;
        // The message's payload, copied for the kinds a test reads back.
        std::shared_ptr<const nwMsg> copy;
    };

    // A connection that records its closing and is dropped by it.
    class Connection : public nwConnection
    {
    public:
        Connection(RecordingSocket& socket, int index, nwConnectionHandle handle)
            : nwConnection(index), m_socket(socket), m_handle(handle)
        {
        }
        void Close() override
        {
            nwConnection::Close();
            m_socket.closed.push_back(m_handle);
        }

    private:
        RecordingSocket& m_socket;
        nwConnectionHandle m_handle;
    };

    RecordingSocket() : nwSocket(nullptr, kHandle) {}
    RecordingSocket(const RecordingSocket&) = delete;
    RecordingSocket& operator=(const RecordingSocket&) = delete;
    ~RecordingSocket() override
    {
        if (s_pSockets[0] == this)
        {
            s_pSockets[0] = m_previous;
            nwNetworkManager::s_hGameSocket = m_previousHandle;
        }
    }

    // Becomes the game socket: the socket in the layer's table.
    void Install()
    {
        m_previous = s_pSockets[0];
        m_previousHandle = nwNetworkManager::s_hGameSocket;
        s_pSockets[0] = this;
        nwNetworkManager::s_hGameSocket = kHandle;
    }

    // Opens connection number index (0-7); its handle is 0x100 + index.
    nwConnectionHandle Open(int index, bool ready = true)
    {
        const nwConnectionHandle handle = 0x100u + static_cast<unsigned>(index);
        auto connection = std::make_unique<Connection>(*this, index, handle);
        connection->SetReady(ready);
        m_connections[handle] = std::move(connection);
        return handle;
    }
    // The peer goes: the connection no longer exists.
    void Drop(nwConnectionHandle handle) { m_connections.erase(handle); }
    Connection* Get(nwConnectionHandle handle) const
    {
        auto found = m_connections.find(handle);
        return found != m_connections.end() ? found->second.get() : nullptr;
    }

    nwConnectionHandle GetConnection(int index) const override
    {
        const nwConnectionHandle handle = 0x100u + static_cast<unsigned>(index);
        return index >= 0 && Get(handle) ? handle : 0;
    }
    nwConnection* FindConnection(nwConnectionHandle handle) const override { return Get(handle); }
    int GetMaxConnections() const override { return slots; }
    // Recorded when the connection exists and its send mask holds mask.
    bool Send(nwConnectionHandle connection, nwConnection::nwSendMethod method, const nwMsg& message,
              unsigned mask = 0) const override
    {
        const Connection* to = Get(connection);
        if (!to || (to->GetSendMask() & mask) != mask)
            return false;
        sent.push_back({connection, method, &typeid(message), nullptr});
        if (copy)
            sent.back().copy = copy(message);
        return true;
    }

    // How many messages of type T went out (to connection, when not 0).
    template <class T>
    int Count(nwConnectionHandle connection = 0) const
    {
        int count = 0;
        for (const Sent& s : sent)
            if (*s.type == typeid(T) && (!connection || s.connection == connection))
                ++count;
        return count;
    }
    // The last message of type T, or null.
    template <class T>
    const Sent* Last() const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (*it->type == typeid(T))
                return &*it;
        return nullptr;
    }

    // The number of connection slots.
    int slots = 8;
    mutable std::vector<Sent> sent;
    std::vector<nwConnectionHandle> closed;
    // Optional: copies a message as it is sent.
    std::shared_ptr<const nwMsg> (*copy)(const nwMsg&) = nullptr;

private:
    std::map<nwConnectionHandle, std::unique_ptr<Connection>> m_connections;
    static constexpr nwSocketHandle kHandle = 0x5EC0;
    nwSocket* m_previous = nullptr;
    nwSocketHandle m_previousHandle = 0;
};
