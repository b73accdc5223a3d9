"""Print an HTML file to an A4 PDF through headless chromium, as the print
dialog starts: background graphics off.

Usage: print_pdf.py PAGE.html OUT.pdf PROFILE-FOLDER
"""
import base64
import os
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.print_page_options import PrintOptions


def main():
    page_file, pdf_file, profile = sys.argv[1:4]
    options = webdriver.ChromeOptions()
    # A profile of its own, and no host name looked up: where no name server
    # answers, the browser's own lookups at start hold up its first page.
    for argument in ["--headless", "--disable-gpu", "--user-data-dir=" + profile,
                     "--host-resolver-rules=MAP * ~NOTFOUND"] + (
                         ["--no-sandbox"] if os.getuid() == 0 else []):
        options.add_argument(argument)
    driver = webdriver.Chrome(options=options, service=Service("/usr/bin/chromedriver"))
    try:
        driver.get("file://" + page_file)
        page = PrintOptions()
        page.page_width, page.page_height = 21.0, 29.7
        page.background = False  # as the print dialog starts
        with open(pdf_file, "wb") as pdf:
            pdf.write(base64.b64decode(driver.print_page(page)))
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
