#include "SocketSessionConnection.h"

std::shared_ptr<SocketSessionConnection> SocketSessionConnection::connect(SessionClient::Options options)
{
    auto client = SessionClient::connect(options);
    if (!client)
        return nullptr;
    return std::make_shared<SocketSessionConnection>(std::move(client));
}
