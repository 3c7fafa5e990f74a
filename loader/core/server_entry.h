#pragma once
#include <string>

// One login server of the version reply's server list, in wire order.
struct ServerEntry {
    std::string name;     // display name, UTF-8
    std::string address;  // login-server address
    std::string extra;    // kept, used by nothing
};
