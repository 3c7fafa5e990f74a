// Prints what the launcher's web-address rule says of each address, so that scripts/check-skin's
// own rule can be held against it (check_skin_test.py).
//   web_address_dump < LINES   (each line an address in hex; prints 1 or 0 per line)
#include <cstdio>
#include <iostream>
#include <string>

#include "loader/ui/web_address.h"

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string address;
        for (size_t i = 0; i + 1 < line.size(); i += 2)
            address += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        std::printf("%d\n", IsWebAddress(address) ? 1 : 0);
    }
    return 0;
}
