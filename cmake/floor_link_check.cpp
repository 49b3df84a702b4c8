// Linked with one floor of the program whole and the floors below it: the link
// succeeds only when nothing in the floor calls a floor above it.
int main() { return 0; }
