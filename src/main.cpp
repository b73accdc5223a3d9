// Entry point; the terminal backend connects here.
int main() { return 0; }
