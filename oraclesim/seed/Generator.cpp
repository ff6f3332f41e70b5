// Deterministic rows of the order-management schema: the same database on every build.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "seed/Seed.h"

namespace osimseed {

namespace {

using osim::OraDate;
using osim::Value;

// A small linear congruential generator: fixed seed, fixed sequence.
class Rng {
public:
  explicit Rng(uint32_t seed) : state_(seed) {}
  uint32_t next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 8) & 0xFFFFFF;
  }
  int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }
  template <typename T>
  const T& pick(const std::vector<T>& v) { return v[next() % v.size()]; }
  bool chance(int percent) { return range(1, 100) <= percent; }

private:
  uint32_t state_;
};

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int monthDays(int y, int m) {
  static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : d[m - 1];
}

// Day N counted from 1 January 1997, at the given time.
OraDate dayNumber(int n, int hour = 0, int minute = 0, int second = 0) {
  OraDate d{1997, 1, 1, hour, minute, second};
  while (n > 0) {
    int left = monthDays(d.year, d.month) - d.day;
    if (n <= left) { d.day += n; break; }
    n -= left + 1;
    d.day = 1;
    if (++d.month > 12) { d.month = 1; ++d.year; }
  }
  return d;
}

Value date(int n, int hour = 0, int minute = 0, int second = 0) {
  return Value::dateValue(dayNumber(n, hour, minute, second));
}
Value money(double v) { return Value::real(std::round(v * 100.0) / 100.0); }
Value num(int64_t v) { return Value::integer(v); }
Value txt(const std::string& s) { return Value::text(s); }

// One INSERT prepared once and run for every row. Dates travel as text through TO_DATE, the
// way a script would write them.
class Inserter {
public:
  Inserter(osim::Session& s, const std::string& table, std::vector<std::string> cols, size_t& counter)
      : cols_(std::move(cols)), counter_(counter) {
    std::string sql = "INSERT INTO " + table + " (";
    std::string values;
    for (size_t i = 0; i < cols_.size(); ++i) {
      sql += (i ? ", " : "") + cols_[i];
      values += (i ? ", " : "") + std::string(":") + cols_[i];
    }
    sql += ") VALUES (" + values + ")";
    sql_ = sql;
    session_ = &s;
  }
  void row(const std::vector<Value>& v) {
    if (!st_) prepare(v);
    for (size_t i = 0; i < cols_.size(); ++i) {
      if (v[i].kind == Value::Kind::Date) {
        char buf[32];
        const OraDate& d = v[i].date;
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                      d.second);
        st_->bind(cols_[i], Value::text(buf));
      } else {
        st_->bind(cols_[i], v[i]);
      }
    }
    st_->execute(false);
    ++counter_;
  }

private:
  // Columns whose values are dates (in this first row or declared so) read through TO_DATE.
  void prepare(const std::vector<Value>& first) {
    std::string sql = sql_;
    for (size_t i = 0; i < cols_.size(); ++i) {
      bool isDate = first[i].kind == Value::Kind::Date || dateColumns().count(cols_[i]);
      if (!isDate) continue;
      std::string ph = ":" + cols_[i];
      size_t at = sql.rfind(ph);
      sql.replace(at, ph.size(), "TO_DATE(" + ph + ", 'YYYY-MM-DD HH24:MI:SS')");
    }
    st_ = session_->prepare(sql);
  }
  static const std::set<std::string>& dateColumns() {
    static const std::set<std::string> names = {"CREATED", "VALID_FROM", "LAST_COUNTED", "MOVED", "HIRED",
                                                "ORDERED", "SHIPPED", "DELIVERED", "ISSUED", "DUE", "PAID",
                                                "RETURNED", "STARTS", "ENDS", "EXPECTED", "WRITTEN", "LOGGED"};
    return names;
  }
  std::vector<std::string> cols_;
  size_t& counter_;
  std::string sql_;
  osim::Session* session_ = nullptr;
  std::unique_ptr<osim::Statement> st_;
};

struct Country { const char* id; const char* name; int region; const char* currency; std::vector<std::string> cities; };

}  // namespace

size_t generateOms(osim::Session& s) {
  size_t n = 0;
  Rng rng(19980514u);

  Inserter regions(s, "REGIONS", {"REGION_ID", "NAME"}, n);
  const char* regionNames[] = {"Europe", "Americas", "Asia Pacific", "Middle East and Africa"};
  for (int i = 0; i < 4; ++i) regions.row({num(i + 1), txt(regionNames[i])});

  Inserter currencies(s, "CURRENCIES", {"CURRENCY_CODE", "NAME", "RATE_TO_USD"}, n);
  struct Cur { const char* code; const char* name; double rate; } curs[] = {
      {"USD", "US Dollar", 1.0},       {"EUR", "Euro", 1.1712},          {"GBP", "Pound Sterling", 1.6458},
      {"JPY", "Yen", 0.0083},          {"CHF", "Swiss Franc", 0.6952},   {"SEK", "Swedish Krona", 0.1241},
      {"AUD", "Australian Dollar", 0.6347}, {"CAD", "Canadian Dollar", 0.6781}, {"ZAR", "Rand", 0.1702},
  };
  for (const Cur& c : curs) currencies.row({txt(c.code), txt(c.name), Value::real(c.rate)});

  const std::vector<Country> countries = {
      {"US", "United States of America", 2, "USD", {"Chicago", "Dallas", "Boston", "Seattle", "Atlanta"}},
      {"CA", "Canada", 2, "CAD", {"Toronto", "Montreal", "Calgary"}},
      {"BR", "Brazil", 2, "USD", {"Sao Paulo", "Curitiba"}},
      {"GB", "United Kingdom", 1, "GBP", {"London", "Leeds", "Bristol", "Glasgow"}},
      {"DE", "Germany", 1, "EUR", {"Hamburg", "Munich", "Cologne", "Leipzig"}},
      {"FR", "France", 1, "EUR", {"Lyon", "Lille", "Nantes"}},
      {"NL", "Netherlands", 1, "EUR", {"Rotterdam", "Utrecht"}},
      {"IT", "Italy", 1, "EUR", {"Milan", "Turin", "Bologna"}},
      {"ES", "Spain", 1, "EUR", {"Valencia", "Seville", "Bilbao"}},
      {"CH", "Switzerland", 1, "CHF", {"Zurich", "Basel"}},
      {"SE", "Sweden", 1, "SEK", {"Gothenburg", "Malmo"}},
      {"JP", "Japan", 3, "JPY", {"Osaka", "Nagoya", "Yokohama"}},
      {"AU", "Australia", 3, "AUD", {"Melbourne", "Perth", "Brisbane"}},
      {"SG", "Singapore", 3, "USD", {"Singapore"}},
      {"ZA", "South Africa", 4, "ZAR", {"Durban", "Cape Town"}},
      {"AE", "United Arab Emirates", 4, "USD", {"Dubai"}},
  };
  Inserter countryRows(s, "COUNTRIES", {"COUNTRY_ID", "NAME", "REGION_ID", "CURRENCY_CODE"}, n);
  for (const Country& c : countries) countryRows.row({txt(c.id), txt(c.name), num(c.region), txt(c.currency)});

  Inserter types(s, "CUSTOMER_TYPES", {"TYPE_CODE", "DESCRIPTION"}, n);
  const std::vector<std::string> typeCodes = {"RET", "WHO", "GOV", "EDU"};
  const char* typeNames[] = {"Retail", "Wholesale", "Government", "Education"};
  for (int i = 0; i < 4; ++i) types.row({txt(typeCodes[i]), txt(typeNames[i])});

  // Customers, their contacts and addresses.
  const std::vector<std::string> firstWords = {"Harbor", "Summit", "Granite", "Blue Ridge", "Cedar", "Lakeside",
                                               "Pioneer", "Silverline", "Redwood", "Meridian", "Atlas", "Copper",
                                               "Keystone", "Evergreen", "Orchard", "Beacon", "Riverside", "Falcon"};
  const std::vector<std::string> secondWords = {"Supply", "Hardware", "Outfitters", "Trading", "Office Goods",
                                                "Electrics", "Tools", "Home Centre", "Distribution", "Stores"};
  const std::vector<std::string> suffixes = {"Ltd", "Inc", "GmbH", "Co", "plc", "AG", "SA", "BV"};
  const std::vector<std::string> first = {"Anna", "Ben", "Carla", "David", "Elena", "Frank", "Grace", "Henrik",
                                          "Ingrid", "Jonas", "Kenji", "Laura", "Marco", "Nadia", "Oscar", "Paula",
                                          "Quentin", "Rosa", "Stefan", "Tara", "Ulrich", "Vera", "Walter", "Yuki"};
  const std::vector<std::string> last = {"Adler", "Brennan", "Castillo", "Dubois", "Eriksson", "Fischer",
                                         "Garcia", "Hughes", "Ivanova", "Jensen", "Kowalski", "Lindqvist",
                                         "Moreau", "Nakamura", "O'Neill", "Petrov", "Rossi", "Schmidt",
                                         "Tanaka", "Vasquez", "Weber", "Young"};
  const std::vector<std::string> streets = {"Market Street", "Station Road", "Harbour Lane", "King Street",
                                            "Mill Road", "Park Avenue", "Church Lane", "Bridge Street"};
  Inserter customers(s, "CUSTOMERS", {"CUSTOMER_ID", "NAME", "TYPE_CODE", "COUNTRY_ID", "CITY", "CREDIT_LIMIT",
                                      "EMAIL", "CREATED"}, n);
  Inserter contacts(s, "CONTACTS", {"CONTACT_ID", "CUSTOMER_ID", "FIRST_NAME", "LAST_NAME", "PHONE", "EMAIL"}, n);
  Inserter addresses(s, "ADDRESSES", {"ADDRESS_ID", "CUSTOMER_ID", "KIND", "STREET", "CITY", "POSTAL_CODE",
                                      "COUNTRY_ID"}, n);
  const int customerCount = 120;
  std::vector<int> customerCountry(customerCount + 1);
  std::vector<int> shipAddress(customerCount + 1);
  int contactId = 0, addressId = 0;
  for (int id = 1; id <= customerCount; ++id) {
    int ci = rng.range(0, static_cast<int>(countries.size()) - 1);
    customerCountry[id] = ci;
    const Country& c = countries[ci];
    std::string name = rng.pick(firstWords) + " " + rng.pick(secondWords) + " " + rng.pick(suffixes);
    std::string city = rng.pick(c.cities);
    std::string mailName;
    for (char ch : name.substr(0, name.find(' ')))
      mailName += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    Value email = rng.chance(85) ? txt("orders@" + mailName + std::to_string(id) + ".example") : Value::null();
    customers.row({num(1000 + id), txt(name), txt(rng.pick(typeCodes)), txt(c.id), txt(city),
                   money(rng.range(5, 200) * 500.0), email, date(rng.range(0, 400), 9, rng.range(0, 59))});
    int nContacts = rng.range(1, 2);
    for (int k = 0; k < nContacts; ++k) {
      std::string fn = rng.pick(first), ln = rng.pick(last);
      Value phone = rng.chance(90) ? txt("+" + std::to_string(rng.range(1, 99)) + " " +
                                         std::to_string(rng.range(100, 999)) + " " +
                                         std::to_string(rng.range(1000, 9999)))
                                   : Value::null();
      contacts.row({num(++contactId), num(1000 + id), txt(fn), txt(ln), phone, Value::null()});
    }
    addresses.row({num(++addressId), num(1000 + id), txt("BILLING"),
                   txt(std::to_string(rng.range(1, 240)) + " " + rng.pick(streets)), txt(city),
                   txt(std::to_string(rng.range(10000, 99999))), txt(c.id)});
    shipAddress[id] = addressId;
    if (rng.chance(40)) {
      addresses.row({num(++addressId), num(1000 + id), txt("SHIPPING"),
                     txt(std::to_string(rng.range(1, 240)) + " " + rng.pick(streets)), txt(rng.pick(c.cities)),
                     txt(std::to_string(rng.range(10000, 99999))), txt(c.id)});
      shipAddress[id] = addressId;
    }
  }

  // Suppliers, categories (two levels) and products.
  Inserter suppliers(s, "SUPPLIERS", {"SUPPLIER_ID", "NAME", "COUNTRY_ID", "PHONE", "RATING"}, n);
  const std::vector<std::string> makers = {"Kessler Werkzeug", "Northgate Fasteners", "Okada Precision",
                                           "Brightwell Lighting", "Stahlberg Metall", "Coastline Paints",
                                           "Vantage Electrical", "Ironbark Timber", "Polaris Plastics",
                                           "Hanseatic Cable", "Sunrise Ceramics", "Tidewater Pumps",
                                           "Alpenglow Adhesives", "Redstone Abrasives", "Clearview Glass",
                                           "Fjord Hydraulics", "Sakura Instruments", "Delta Safety"};
  for (size_t i = 0; i < makers.size(); ++i)
    suppliers.row({num(static_cast<int64_t>(i) + 1), txt(makers[i]), txt(countries[rng.range(0, 15)].id),
                   txt("+" + std::to_string(rng.range(1, 99)) + " " + std::to_string(rng.range(1000000, 9999999))),
                   num(rng.range(1, 5))});
  Inserter categories(s, "CATEGORIES", {"CATEGORY_ID", "NAME", "PARENT_ID"}, n);
  const char* topCats[] = {"Tools", "Building", "Electrical", "Garden"};
  const char* subCats[] = {"Hand Tools", "Power Tools", "Fasteners", "Paint", "Timber", "Lighting",
                           "Cable", "Switches", "Pumps", "Watering", "Safety", "Adhesives"};
  const int subParent[] = {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 1, 2};
  for (int i = 0; i < 4; ++i) categories.row({num(i + 1), txt(topCats[i]), Value::null()});
  for (int i = 0; i < 12; ++i) categories.row({num(i + 10), txt(subCats[i]), num(subParent[i])});
  const char* productNouns[][3] = {
      {"Claw Hammer", "Screwdriver Set", "Spirit Level"}, {"Cordless Drill", "Angle Grinder", "Jigsaw"},
      {"Wood Screws", "Wall Plugs", "Hex Bolts"},        {"Wall Paint", "Primer", "Wood Stain"},
      {"Pine Board", "Plywood Sheet", "Oak Batten"},     {"LED Bulb", "Floodlight", "Desk Lamp"},
      {"Twin Cable", "Coax Cable", "Extension Reel"},    {"Wall Switch", "Dimmer", "Socket Outlet"},
      {"Garden Pump", "Sump Pump", "Pressure Washer"},   {"Hose Reel", "Sprinkler", "Watering Can"},
      {"Safety Gloves", "Ear Defenders", "Hard Hat"},    {"Wood Glue", "Epoxy Resin", "Sealant"}};
  const char* variants[] = {"Standard", "Pro", "Compact", "Heavy Duty", "Eco"};
  Inserter products(s, "PRODUCTS", {"PRODUCT_ID", "SKU", "NAME", "CATEGORY_ID", "SUPPLIER_ID", "LIST_PRICE",
                                    "UNIT_COST", "WEIGHT_KG", "DISCONTINUED"}, n);
  Inserter prices(s, "PRICE_HISTORY", {"PRODUCT_ID", "VALID_FROM", "LIST_PRICE"}, n);
  const int productCount = 150;
  std::vector<double> listPrice(productCount + 1);
  for (int id = 1; id <= productCount; ++id) {
    int cat = (id - 1) % 12;
    std::string name = std::string(productNouns[cat][rng.range(0, 2)]) + " " + variants[rng.range(0, 4)];
    double price = rng.range(199, 29900) / 100.0;
    listPrice[id] = std::round(price * 100) / 100;
    char sku[16];
    std::snprintf(sku, sizeof sku, "%c%c-%05d", subCats[cat][0], subCats[cat][1] == ' ' ? 'X' : subCats[cat][1],
                  10000 + id * 7);
    std::string skuText = sku;
    for (char& ch : skuText) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    products.row({num(id), txt(skuText), txt(name), num(cat + 10), num(rng.range(1, 18)), money(price),
                  money(price * rng.range(45, 70) / 100.0), Value::real(rng.range(50, 25000) / 1000.0),
                  txt(rng.chance(6) ? "Y" : "N")});
    prices.row({num(id), date(0), money(price * 0.92)});
    prices.row({num(id), date(rng.range(200, 500)), money(price)});
  }

  // Warehouses, stock and its movements.
  Inserter warehouses(s, "WAREHOUSES", {"WAREHOUSE_ID", "NAME", "COUNTRY_ID", "CITY", "CAPACITY_M3"}, n);
  warehouses.row({num(1), txt("Chicago Central"), txt("US"), txt("Chicago"), num(42000)});
  warehouses.row({num(2), txt("Rotterdam Port"), txt("NL"), txt("Rotterdam"), num(56000)});
  warehouses.row({num(3), txt("Hamburg North"), txt("DE"), txt("Hamburg"), num(31000)});
  warehouses.row({num(4), txt("Osaka Bay"), txt("JP"), txt("Osaka"), num(18500)});
  Inserter inventory(s, "INVENTORY", {"WAREHOUSE_ID", "PRODUCT_ID", "QUANTITY", "REORDER_LEVEL", "LAST_COUNTED"}, n);
  Inserter movements(s, "STOCK_MOVEMENTS", {"MOVEMENT_ID", "WAREHOUSE_ID", "PRODUCT_ID", "MOVED", "QUANTITY",
                                            "REASON"}, n);
  int movementId = 0;
  for (int id = 1; id <= productCount; ++id) {
    int w1 = rng.range(1, 4);
    int w2 = w1 % 4 + 1;
    for (int w : {w1, w2}) {
      inventory.row({num(w), num(id), num(rng.range(0, 900)), num(rng.range(10, 80)), date(rng.range(600, 720))});
      movements.row({num(++movementId), num(w), num(id), date(rng.range(300, 720), rng.range(6, 18)),
                     num(rng.range(20, 400)), txt("RECEIPT")});
    }
  }

  // Sales representatives, orders and everything that follows an order.
  Inserter reps(s, "SALES_REPS", {"REP_ID", "NAME", "REGION_ID", "HIRED", "COMMISSION_PCT"}, n);
  for (int id = 1; id <= 12; ++id)
    reps.row({num(id), txt(rng.pick(first) + " " + rng.pick(last)), num((id - 1) % 4 + 1),
              date(rng.range(0, 300)), Value::real(rng.range(2, 12) / 2.0)});
  Inserter shippers(s, "SHIPPERS", {"SHIPPER_ID", "NAME", "PHONE"}, n);
  const char* shipperNames[] = {"Transcontinental Freight", "Blue Anchor Shipping", "Swiftway Couriers",
                                "Meridian Logistics"};
  for (int i = 0; i < 4; ++i)
    shippers.row({num(i + 1), txt(shipperNames[i]), txt("+1 800 555 01" + std::to_string(10 + i))});
  Inserter orders(s, "ORDERS", {"ORDER_ID", "CUSTOMER_ID", "REP_ID", "ORDERED", "STATUS", "CURRENCY_CODE",
                                "SHIP_ADDRESS_ID"}, n);
  Inserter items(s, "ORDER_ITEMS", {"ORDER_ID", "LINE_NO", "PRODUCT_ID", "QUANTITY", "UNIT_PRICE",
                                    "DISCOUNT_PCT"}, n);
  Inserter shipments(s, "SHIPMENTS", {"SHIPMENT_ID", "ORDER_ID", "SHIPPER_ID", "WAREHOUSE_ID", "SHIPPED",
                                      "DELIVERED", "TRACKING_NO"}, n);
  Inserter invoices(s, "INVOICES", {"INVOICE_ID", "ORDER_ID", "ISSUED", "DUE", "AMOUNT", "STATUS"}, n);
  Inserter payments(s, "PAYMENTS", {"PAYMENT_ID", "INVOICE_ID", "PAID", "AMOUNT", "METHOD"}, n);
  Inserter returns(s, "RETURNS", {"RETURN_ID", "ORDER_ID", "PRODUCT_ID", "RETURNED", "QUANTITY", "REASON"}, n);
  const std::vector<std::string> methods = {"TRANSFER", "CHEQUE", "CARD"};
  const std::vector<std::string> returnReasons = {"Damaged in transit", "Wrong item shipped", "Not as described",
                                                  "Customer changed mind"};
  int shipmentId = 0, invoiceId = 0, paymentId = 0, returnId = 0;
  for (int id = 1; id <= 300; ++id) {
    int cust = rng.range(1, customerCount);
    int day = 365 + id * 365 / 300 + rng.range(0, 3);  // spread over 1998
    int roll = rng.range(1, 100);
    std::string status = roll <= 70 ? "DELIVERED" : roll <= 82 ? "SHIPPED" : roll <= 94 ? "OPEN" : "CANCELLED";
    const Country& c = countries[customerCountry[cust]];
    orders.row({num(50000 + id), num(1000 + cust), num(rng.range(1, 12)), date(day, rng.range(8, 17), rng.range(0, 59)),
                txt(status), txt(c.currency), num(shipAddress[cust])});
    int lines = rng.range(1, 5);
    double total = 0;
    int firstProduct = 0;
    for (int l = 1; l <= lines; ++l) {
      int p = rng.range(1, productCount);
      if (l == 1) firstProduct = p;
      int qty = rng.range(1, 40);
      double disc = rng.chance(25) ? rng.range(1, 4) * 2.5 : 0;
      items.row({num(50000 + id), num(l), num(p), num(qty), money(listPrice[p]), Value::real(disc)});
      total += qty * listPrice[p] * (1 - disc / 100);
    }
    if (status == "DELIVERED" || status == "SHIPPED") {
      Value delivered = status == "DELIVERED" ? date(day + rng.range(3, 12), 14) : Value::null();
      shipments.row({num(++shipmentId), num(50000 + id), num(rng.range(1, 4)), num(rng.range(1, 4)),
                     date(day + rng.range(1, 3), 11), delivered,
                     txt("TRK" + std::to_string(7000000 + id * 13))});
      bool paid = status == "DELIVERED" && rng.chance(85);
      invoices.row({num(++invoiceId), num(50000 + id), date(day + 1), date(day + 31), money(total),
                    txt(paid ? "PAID" : "OPEN")});
      if (paid)
        payments.row({num(++paymentId), num(invoiceId), date(day + rng.range(10, 40)), money(total),
                      txt(rng.pick(methods))});
      if (status == "DELIVERED" && rng.chance(8))
        returns.row({num(++returnId), num(50000 + id), num(firstProduct), date(day + rng.range(14, 30)),
                     num(1), txt(rng.pick(returnReasons))});
    }
  }

  // Promotions and purchasing.
  Inserter promos(s, "PROMOTIONS", {"PROMO_ID", "NAME", "STARTS", "ENDS", "DISCOUNT_PCT"}, n);
  Inserter promoProducts(s, "PRODUCT_PROMOTIONS", {"PROMO_ID", "PRODUCT_ID"}, n);
  const char* promoNames[] = {"Spring Garden Days", "Back to Work", "Summer Clearance", "Autumn Tools Week",
                              "Winter Lighting", "Year End Stock Sale"};
  for (int i = 0; i < 6; ++i) {
    int start = 365 + i * 60;
    promos.row({num(i + 1), txt(promoNames[i]), date(start), date(start + 20), Value::real(5.0 + i * 2.5)});
    for (int k = 0; k < 7; ++k) promoProducts.row({num(i + 1), num(rng.range(1, productCount))});
  }
  Inserter pos(s, "PURCHASE_ORDERS", {"PO_ID", "SUPPLIER_ID", "WAREHOUSE_ID", "ORDERED", "EXPECTED", "STATUS"}, n);
  Inserter poLines(s, "PURCHASE_ORDER_LINES", {"PO_ID", "LINE_NO", "PRODUCT_ID", "QUANTITY", "UNIT_COST"}, n);
  for (int id = 1; id <= 30; ++id) {
    int day = 380 + id * 11;
    pos.row({num(id), num(rng.range(1, 18)), num(rng.range(1, 4)), date(day), date(day + rng.range(14, 45)),
             txt(id < 24 ? "RECEIVED" : "ORDERED")});
    int lines = rng.range(2, 5);
    for (int l = 1; l <= lines; ++l) {
      int p = rng.range(1, productCount);
      poLines.row({num(id), num(l), num(p), num(rng.range(50, 500)), money(listPrice[p] * 0.55)});
    }
  }

  // Free-text notes (a LONG column) and the application's audit trail.
  Inserter notes(s, "CUSTOMER_NOTES", {"NOTE_ID", "CUSTOMER_ID", "WRITTEN", "NOTE"}, n);
  const std::vector<std::string> noteTexts = {
      "Prefers delivery before noon. Loading bay at the rear of the building; call ahead.",
      "Credit limit reviewed after late payments in the second quarter.\nAgreed a 30-day schedule.",
      "Asked for a quote on bulk fasteners for a warehouse fit-out.",
      "Key account: quarterly review with the regional manager.\nSend the new catalogue in spring.",
      "Invoices must quote the customer's purchase order number."};
  for (int id = 1; id <= 25; ++id)
    notes.row({num(id), num(1000 + rng.range(1, customerCount)), date(rng.range(365, 720), 10), txt(rng.pick(noteTexts))});
  Inserter audit(s, "AUDIT_TRAIL", {"ENTRY_ID", "LOGGED", "USERNAME", "ACTION", "DETAIL"}, n);
  const std::vector<std::string> actions = {"ORDER_CREATE", "ORDER_UPDATE", "PRICE_CHANGE", "STOCK_COUNT",
                                            "CREDIT_CHECK"};
  const std::vector<std::string> users = {"OMS", "CLERK", "DBADMIN"};
  for (int id = 1; id <= 80; ++id) {
    std::string action = rng.pick(actions);
    audit.row({num(id), date(365 + id * 4, rng.range(7, 19), rng.range(0, 59), rng.range(0, 59)),
               txt(rng.pick(users)), txt(action), txt(action + " for reference " + std::to_string(50000 + id * 3))});
  }
  s.commit();
  return n;
}

}  // namespace osimseed
