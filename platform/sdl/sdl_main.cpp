// Placeholder entry point of the SDL build until the backend lands.
int main() { return 0; }
