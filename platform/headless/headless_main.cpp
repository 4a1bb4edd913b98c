// Placeholder entry point of the headless runner until the backend lands.
int main() { return 0; }
