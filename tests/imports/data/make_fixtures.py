#!/usr/bin/python3
# Makes the workbooks the import tests read: written by openpyxl, and the
# same rows saved again by LibreOffice (.xlsx and the old .xls), so that
# the import meets the files both programs write. Run from this folder:
#   /usr/bin/python3 make_fixtures.py && soffice --headless --convert-to ...
# (see the end of this file).
import datetime
import subprocess

import openpyxl

def book(name, rows, sheet="Лист1"):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = sheet
    for r in rows:
        ws.append(r)
    wb.save(name)

# Clients under the built-in layout: the heading of the sample workbook, a
# client with every value and a pay type in the 22nd column, one with an
# empty full name, one row without a short name (passed over), one named
# twice, a name with a quote.
clients_head = ["*Краткое наименование", "Полное наименование", "Категория", "Телефон", "Факс", "E-mail",
                "Заметки", "ИНН/КПП", "ОГРН", "ОКТМО", "ОКПО", "Руководитель", "Основание", "Подписант",
                "Юридический адрес", "Фактический адрес", "Почтовый адрес", "Номер счета", "Корр. Счет", "БИК", "Банк"]
def client(short, full="", group="", pay=None):
    r = [short, full, group, "+7 495 111-22-33", "", "info@example.ru", "заметка", "7701234567/770101001",
         "1027700000000", "45000000", "12345678", "Иванов И.И.", "Устава", "Иванов", "Москва, ул. Ленина, 1",
         "Москва, ул. Ленина, 1", "", "40702810000000000001", "30101810400000000225", "044525225", "Сбербанк"]
    if pay is not None:
        r.append(pay)
    return r
book("clients_openpyxl.xlsx", [
    clients_head,
    client("ООО Альфа", "Общество с ограниченной ответственностью «Альфа»", "Постоянные", "без НДС"),
    client("ООО Бета"),
    client(None, "Без краткого наименования"),
    client("ООО Альфа", "Второй раз"),
    client("ИП О'Брайен", "", "", "наличными"),
], "Импорт клиентов")

# Vehicles: sizes as numbers (cells of numbers) and as Russian text, a row
# whose length does not read, an empty second cell under the built-in
# layout.
book("vehicles_openpyxl.xlsx", [
    ["*Марка а/м", "*Номер а/м", "Тип транспорта", "Длина, м", "Ширина, м", "Высота, м", "Тоннаж", "Кол-во паллет", "Стоянка"],
    ["ГАЗель", "А123ВС77", "Газель", 4.2, 2.0, 2.2, 1.5, 6, "Химки"],
    ["Volvo FH", "В456ОР99", "Фура 20т", "13,6", "2,45", "2,7", "20", "33", ""],
    ["МАЗ", "Е789КХ50", "Газель", "6 м", "", "", "", "", ""],
    ["Без номера", None, "", "", "", "", "", "", ""],
], "Импорт транспорта")

# Drivers: a date of birth as a date cell and as text, phones.
book("drivers_openpyxl.xlsx", [
    ["*ФИО", "*Телефон", "Доп. телефон", "Водительское удостоверение", "Серия", "Номер", "Кем выдан",
     "Дата выдачи", "Код подразделения", "Дата рождения", "ИНН", "Прописка", "Проживание"],
    ["Петров Петр Петрович", "+79161234567", "+79167654321", "77 12 345678", "4510", "123456",
     "ОВД Тверской", "01.02.2010", "770-001", datetime.datetime(1980, 5, 17), "770123456789", "Москва", "Москва"],
    ["Сидоров Сидор", "+79031112233", "", "", "", "", "", "", "", "17.05.1985", "", "", ""],
    ["Козлов Кирилл", "+79035556677", "", "", "", "", "", "", "", "не помню", "", "", ""],
], "Импорт водителей")

# Orders under the built-in layout (24 columns).
orders_head = ["*Клиент", "*Контакт Клт", "Тип транспорта", "Дата/время начала", "Дата/время окончания",
               "Загрузка", "Разгрузка", "Исполнитель", "Контакт Исп", "Транспорт", "Водитель", "Груз", "Мест",
               "Вес", "Объем", "Комплектация", "Особые условия", "Тип загрузки", "Тип разгрузки", "Заметки",
               "Источник", "Сумма заказа", "Сумма исполнителю", "Клт №"]
def order(clt, contact, start, end, performer="", pcontact="", vehicle="", driver="", total=0, ptotal=0, num=""):
    return [clt, contact, "Газель", start, end, "Москва, Тверская 1", "Химки, Ленина 5", performer, pcontact,
            vehicle, driver, "Мебель", "10", "500", "3", "", "", "", "", "", "Интернет", total, ptotal, num]
book("orders_openpyxl.xlsx", [
    orders_head,
    order("ООО Гамма", "Смирнов", datetime.datetime(2026, 12, 20, 9, 30), datetime.datetime(2026, 12, 20, 13, 0),
          "ИП Перевозчиков", "Перевозчиков П.", "А123ВС77", "Петров Петр Петрович", 12000.5, 9000, "К-1"),
    order("ООО Гамма", "Кузнецова", "21.12.2026 10:00", "21.12.2026 8:00", "", "", "", "", "7500,25", "", ""),
    order("ООО Дельта", "Орлов", "32.12.2026", "", "", "", "", "", 100, 50, ""),
], "Импорт заказов")

subprocess.run(["soffice", "--headless", "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", "lo",
                "vehicles_openpyxl.xlsx", "orders_openpyxl.xlsx"], check=True)
subprocess.run(["soffice", "--headless", "--convert-to", "xls:MS Excel 97", "--outdir", "lo", "drivers_openpyxl.xlsx"], check=True)
